import { DAY_STEP_ATTRIBUTE } from '../DateHeader';
import type { Point } from './dragSession';

/**
 * How long a dragged item must be held over "Previous day" or "Next day"
 * before the displayed day steps, and again between steps while it stays.
 * Long enough that passing over a button on the way elsewhere steps nothing.
 */
export const DAY_HOLD_MS = 600;

/**
 * The hold of a dragged item over a day button: steps the day once the item
 * has stayed over the same button for the delay, then again after each
 * further delay while it stays. Leaving the button, moving to the other one
 * or stopping starts the count afresh.
 */
export class DayHold {
  private step: number | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly onStep: (count: number) => void,
    private readonly delay = DAY_HOLD_MS,
  ) {}

  /** The item is now over the button that steps `step` days, or over none (null). */
  over(step: number | null): void {
    if (step === this.step) return;
    this.clear();
    this.step = step;
    if (step !== null) this.arm(step);
  }

  /** The drag is over: no step comes any more. */
  stop(): void {
    this.clear();
    this.step = null;
  }

  private arm(step: number) {
    this.timer = setTimeout(() => {
      this.arm(step);
      this.onStep(step);
    }, this.delay);
  }

  private clear() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

/**
 * How many days the day button under the pointer at `client` steps, or null
 * when the pointer is over none. Found by their rectangles, not by what lies
 * on top at that point: the dragged item itself is usually under the pointer.
 */
export function dayStepAt(doc: Document, client: Point): number | null {
  for (const button of doc.querySelectorAll(`[${DAY_STEP_ATTRIBUTE}]`)) {
    const r = button.getBoundingClientRect();
    if (client.x < r.left || client.x >= r.right || client.y < r.top || client.y >= r.bottom) continue;
    const step = Number(button.getAttribute(DAY_STEP_ATTRIBUTE));
    if (Number.isInteger(step) && step !== 0) return step;
  }
  return null;
}
