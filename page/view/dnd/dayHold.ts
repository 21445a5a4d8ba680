import { valueStore } from '../../store/externalStore';
import type { Point } from './dragSession';

/**
 * Marks the buttons that step the day, by how many days they step, so that
 * whatever needs to find them (a drag held over one) finds them by this alone.
 */
export const DAY_STEP_ATTRIBUTE = 'data-day-step';

/**
 * How long a dragged item must be held over "Previous day" or "Next day"
 * before the displayed day steps. Long enough that passing over a button on
 * the way elsewhere steps nothing.
 */
export const DAY_HOLD_MS = 600;

/**
 * How long each further step takes while the item stays: slower than the
 * first, so that a hold meant for one day more does not run on past it.
 */
export const DAY_REPEAT_MS = 1000;

/** A hold under way: the button's step, how long the step being counted takes, and how many steps it made before. */
export interface DayHoldState {
  step: number;
  durationMs: number;
  /** Steps made so far in this hold: each new count starts its progress afresh. */
  count: number;
}

/** The hold under way, for the button to show it is armed and how far the count is; null when none is. */
export const dayHoldState = valueStore<DayHoldState | null>(null);

/**
 * The hold of a dragged item over a day button: steps the day once the item
 * has stayed over the same button for the first delay, then again after each
 * further (longer) delay while it stays. Leaving the button, moving to the
 * other one or stopping starts the count afresh.
 */
export class DayHold {
  private step: number | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly onStep: (count: number) => void,
    private readonly first = DAY_HOLD_MS,
    private readonly repeat = DAY_REPEAT_MS,
  ) {}

  /** The item is now over the button that steps `step` days, or over none (null). */
  over(step: number | null): void {
    if (step === this.step) return;
    this.clear();
    this.step = step;
    if (step !== null) this.arm(step, this.first, 0);
    else dayHoldState.set(null);
  }

  /** The drag is over: no step comes any more. */
  stop(): void {
    this.clear();
    this.step = null;
    if (dayHoldState.getSnapshot() !== null) dayHoldState.set(null);
  }

  private arm(step: number, durationMs: number, count: number) {
    dayHoldState.set({ step, durationMs, count });
    this.timer = setTimeout(() => {
      this.arm(step, this.repeat, count + 1);
      this.onStep(step);
    }, durationMs);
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
