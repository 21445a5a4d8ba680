import { KeyboardSensor, type SensorInstance, type SensorProps } from '@dnd-kit/core';

interface Coordinates {
  x: number;
  y: number;
}

/** How far one arrow key moves a dragged item over the page's content. */
export const KEYBOARD_STEP = 25;

/**
 * Room kept in view around the dragged item: enough for the drop preview,
 * which is at least half an hour (30 px) tall and may start a little above
 * the item.
 */
export const KEEP_IN_VIEW_MARGIN = 32;

const STEPS: Record<string, Coordinates> = {
  ArrowRight: { x: KEYBOARD_STEP, y: 0 },
  ArrowLeft: { x: -KEYBOARD_STEP, y: 0 },
  ArrowDown: { x: 0, y: KEYBOARD_STEP },
  ArrowUp: { x: 0, y: -KEYBOARD_STEP },
};
const END_KEYS = ['Space', 'Enter', 'Tab'];
const CANCEL_KEYS = ['Escape'];

/**
 * Where a scroll position along one axis has to go so that the stretch from
 * `start` to `end` (page coordinates) lies in a view of `size` that now starts
 * at `view`: unchanged when it already does, otherwise moved just far enough,
 * and never outside 0 to `max`.
 */
export function scrollToShow(start: number, end: number, view: number, size: number, max: number): number {
  let next = view;
  if (end > view + size) next = end - size;
  if (start < next) next = start;
  return Math.min(Math.max(next, 0), Math.max(max, 0));
}

/**
 * Keyboard dragging that moves the item over the page's content, not over
 * the window: each arrow key moves it one step relative to what lies under
 * it, and the page scrolls (smoothly) just far enough to keep the item and
 * its drop preview in view. While the page scrolls, the item keeps its place
 * on the content, so the target under it does not change.
 *
 * dnd-kit's own keyboard sensor measures each step in window coordinates and,
 * past the middle of the window, scrolls instead of moving without stopping
 * the key's own scrolling, so the item drifts by the browser's scroll step on
 * top of its own. Pick-up is the same as dnd-kit's (its activators are used).
 */
export class PlannerKeyboardSensor implements SensorInstance {
  static activators = KeyboardSensor.activators;

  autoScrollEnabled = false;
  private readonly props: SensorProps<object>;
  private readonly doc: Document;
  private readonly win: Window;
  /** Movement of the item over the content since pick-up, in CSS pixels. */
  private offset: Coordinates = { x: 0, y: 0 };
  /** The page's scroll position at pick-up. */
  private origin: Coordinates = { x: 0, y: 0 };
  /** The item's rectangle at pick-up, in page coordinates. */
  private start = { left: 0, top: 0, width: 0, height: 0 };
  /** Where a smooth scroll started by this sensor is heading, until it gets there. */
  private pendingScroll: Coordinates | null = null;

  constructor(props: SensorProps<object>) {
    this.props = props;
    this.doc = (props.event.target as Node).ownerDocument ?? document;
    this.win = this.doc.defaultView ?? window;
    this.handleKeyDown = this.handleKeyDown.bind(this);
    this.handleScroll = this.handleScroll.bind(this);
    this.handleCancel = this.handleCancel.bind(this);
    this.attach();
  }

  private attach() {
    const node = this.props.activeNode.node.current;
    this.origin = { x: this.win.scrollX, y: this.win.scrollY };
    if (node) {
      const r = node.getBoundingClientRect();
      this.start = { left: r.left + this.origin.x, top: r.top + this.origin.y, width: r.width, height: r.height };
    }
    this.props.onStart({ x: 0, y: 0 });
    // An item picked up at the window's edge comes fully into view first.
    this.keepInView();
    this.win.addEventListener('resize', this.handleCancel);
    this.win.addEventListener('visibilitychange', this.handleCancel);
    this.win.addEventListener('scroll', this.handleScroll, { passive: true });
    // Listening at once, so that a key pressed right after the pick-up is not
    // lost; the pick-up key itself still bubbles here and is passed over below.
    this.doc.addEventListener('keydown', this.handleKeyDown);
  }

  private detach() {
    this.win.removeEventListener('resize', this.handleCancel);
    this.win.removeEventListener('visibilitychange', this.handleCancel);
    this.win.removeEventListener('scroll', this.handleScroll);
    this.doc.removeEventListener('keydown', this.handleKeyDown);
  }

  private scroll(): Coordinates {
    return { x: this.win.scrollX, y: this.win.scrollY };
  }

  /** Tells the drag context where the item is in window coordinates: its place on the content less the scroll. */
  private report() {
    const now = this.scroll();
    this.props.onMove({ x: this.offset.x - (now.x - this.origin.x), y: this.offset.y - (now.y - this.origin.y) });
  }

  private handleScroll() {
    const now = this.scroll();
    const pending = this.pendingScroll;
    if (pending && Math.abs(now.x - pending.x) < 1 && Math.abs(now.y - pending.y) < 1) this.pendingScroll = null;
    this.report();
  }

  private keepInView() {
    const root = this.doc.scrollingElement ?? this.doc.documentElement;
    // A smooth scroll still on its way counts as done, so that quick presses add up.
    const view = this.pendingScroll ?? this.scroll();
    const left = this.start.left + this.offset.x;
    const top = this.start.top + this.offset.y;
    const m = KEEP_IN_VIEW_MARGIN;
    const next = {
      x: scrollToShow(left - m, left + this.start.width + m, view.x, this.win.innerWidth, root.scrollWidth - this.win.innerWidth),
      y: scrollToShow(top - m, top + this.start.height + m, view.y, this.win.innerHeight, root.scrollHeight - this.win.innerHeight),
    };
    if (next.x === view.x && next.y === view.y) return;
    this.pendingScroll = next;
    this.win.scrollTo({ left: next.x, top: next.y, behavior: 'smooth' });
  }

  private handleKeyDown(event: KeyboardEvent) {
    if (event === this.props.event) return;
    if (END_KEYS.includes(event.code)) {
      event.preventDefault();
      this.detach();
      this.props.onEnd();
      return;
    }
    if (CANCEL_KEYS.includes(event.code)) {
      this.handleCancel(event);
      return;
    }
    const step = STEPS[event.code];
    if (!step) return;
    // The arrow key's own scrolling would move the content under the item.
    event.preventDefault();
    this.offset = { x: this.offset.x + step.x, y: this.offset.y + step.y };
    this.keepInView();
    this.report();
  }

  private handleCancel(event: Event) {
    event.preventDefault();
    this.detach();
    this.props.onCancel();
  }
}
