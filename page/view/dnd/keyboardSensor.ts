import type { Point } from './dragSession';
import type { DragControl, Sensor } from './sensor';
import { keyOf, type NamedKey } from '../../theme/keys';

/**
 * Room kept in view around the dragged item: enough for the drop preview,
 * which is at least half an hour (30 px) tall and may start a little above
 * the item.
 */
export const KEEP_IN_VIEW_MARGIN = 32;

/**
 * How many places each key moves the item: an arrow one (a row of the list,
 * a quarter hour of the schedule), Page Up and Page Down four (an hour).
 */
const STEPS: Partial<Record<string, number>> = { ArrowDown: 1, ArrowUp: -1, PageDown: 4, PageUp: -4 };
const END_KEYS = ['Space', 'Enter', 'Tab'];
/** Keys that would scroll the page or move the focus under the item, and do nothing in a drag. */
const IDLE_KEYS = ['ArrowLeft', 'ArrowRight', 'Home', 'End'];
const DAY_KEYS: Partial<Record<string, number | 'today'>> = { ArrowLeft: -1, ArrowRight: 1, Home: 'today' };

/**
 * The day that Alt+Left (the day before), Alt+Right (the day after) or
 * Alt+Home (today) shows, with no other modifier held; null for any other
 * key. The planner's keys, in a drag (the item keeps its time of day) and out.
 */
export function dayChangeOf(event: KeyboardEvent): number | 'today' | null {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  return DAY_KEYS[keyOf(event)] ?? null;
}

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

/** The keys that pick an item up (on its own element) and drop it again. */
export const PICK_UP_KEYS: readonly string[] = ['Space', 'Enter'] satisfies NamedKey[];

/**
 * Keyboard dragging from place to place: Down and Up move the item to the
 * next or the previous place it can be dropped (the next row of the list,
 * the next quarter hour of the schedule), Page Down and Page Up four places
 * (an hour), and the page scrolls (smoothly) just far enough to keep the
 * item and its drop preview in view. While the page scrolls, the item keeps
 * its place on the content, so the target under it does not change.
 */
export class KeyboardSensor implements Sensor {
  private readonly doc: Document;
  private readonly win: Window;
  /** Movement of the item over the content since pick-up, in CSS pixels. */
  private offset: Point = { x: 0, y: 0 };
  /** The item's rectangle at pick-up, in page coordinates. */
  private start = { left: 0, top: 0, width: 0, height: 0 };
  /** Where a smooth scroll started by this sensor is heading, until it gets there. */
  private pendingScroll: Point | null = null;

  /**
   * Picks the item up for the key press `event` on its activator; `node` is
   * the item's element, kept in view as it moves.
   */
  constructor(
    private readonly event: KeyboardEvent,
    node: Element,
    private readonly control: DragControl,
  ) {
    this.doc = node.ownerDocument;
    this.win = this.doc.defaultView ?? window;
    if (!control.start(this)) return;
    const r = node.getBoundingClientRect();
    this.start = { left: r.left + this.win.scrollX, top: r.top + this.win.scrollY, width: r.width, height: r.height };
    // An item picked up at the window's edge comes fully into view first.
    this.keepInView();
    this.win.addEventListener('resize', this.handleCancel);
    this.win.addEventListener('visibilitychange', this.handleCancel);
    this.win.addEventListener('scroll', this.handleScroll, { passive: true });
    // Listening at once, so that a key pressed right after the pick-up is not
    // lost; the pick-up key itself still bubbles here and is passed over below.
    this.doc.addEventListener('keydown', this.handleKeyDown);
  }

  detach(): void {
    this.win.removeEventListener('resize', this.handleCancel);
    this.win.removeEventListener('visibilitychange', this.handleCancel);
    this.win.removeEventListener('scroll', this.handleScroll);
    this.doc.removeEventListener('keydown', this.handleKeyDown);
  }

  private scroll(): Point {
    return { x: this.win.scrollX, y: this.win.scrollY };
  }

  private readonly handleScroll = () => {
    const now = this.scroll();
    const pending = this.pendingScroll;
    if (pending && Math.abs(now.x - pending.x) < 1 && Math.abs(now.y - pending.y) < 1) this.pendingScroll = null;
  };

  private keepInView() {
    const root = this.doc.scrollingElement ?? this.doc.documentElement;
    // A smooth scroll still on its way counts as done, so that quick presses add up.
    const view = this.pendingScroll ?? this.scroll();
    // Drawn this far from its place, wherever the layout has moved that place.
    const placeMoved = this.control.placeMoved();
    const left = this.start.left + placeMoved.x + this.offset.x;
    const top = this.start.top + placeMoved.y + this.offset.y;
    const m = KEEP_IN_VIEW_MARGIN;
    const next = {
      x: scrollToShow(left - m, left + this.start.width + m, view.x, this.win.innerWidth, root.scrollWidth - this.win.innerWidth),
      y: scrollToShow(top - m, top + this.start.height + m, view.y, this.win.innerHeight, root.scrollHeight - this.win.innerHeight),
    };
    if (next.x === view.x && next.y === view.y) return;
    this.pendingScroll = next;
    this.win.scrollTo({ left: next.x, top: next.y, behavior: 'smooth' });
  }

  private readonly handleKeyDown = (event: KeyboardEvent) => {
    if (event === this.event) return;
    const key = keyOf(event);
    if (END_KEYS.includes(key) && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      this.detach();
      this.control.end();
      return;
    }
    if (key === 'Escape') {
      this.handleCancel(event);
      return;
    }
    const dayChange = dayChangeOf(event);
    if (dayChange !== null) {
      // Also the engine's history: Alt+Left would go back a page.
      event.preventDefault();
      this.control.changeDay(dayChange);
      return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const step = STEPS[key];
    // The key's own scrolling would move the content under the item.
    if (step !== undefined || IDLE_KEYS.includes(key)) event.preventDefault();
    if (step === undefined) return;
    this.offset = this.control.step(step);
    this.keepInView();
  };

  /**
   * The page scrolled at once by the content's move, which ends a smooth
   * scroll of ours on its way: the item is placed again where the content now
   * puts its place and kept in view from the page's scroll as it is.
   */
  contentMoved(): void {
    this.pendingScroll = null;
    this.offset = this.control.step(0);
    this.keepInView();
  }

  private readonly handleCancel = (event: Event) => {
    event.preventDefault();
    this.detach();
    this.control.cancel();
  };
}
