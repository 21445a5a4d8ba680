/**
 * Scrolling the page while a dragged item or a resized block's edge is held
 * near the top or bottom of the window. The window is usually shorter than
 * the day's schedule, so without it the afternoon could only be reached with
 * the mouse wheel in the middle of a drag.
 *
 * One scroller serves pointer drags and resizes alike, so both scroll within
 * the same bands at the same speeds; only the page itself is ever scrolled.
 */
import { dragSession } from './dragSession';

/** Height of the band along the window's top and bottom edges. */
export const EDGE_BAND = 48;
/** Speeds in CSS pixels per second at the band's inner edge and at the window's edge (or beyond). */
export const SLOWEST = 150;
export const FASTEST = 1200;

/**
 * Scroll speed for a pointer at `clientY` in a window `viewHeight` tall:
 * negative up, positive down, 0 outside both bands; faster the deeper the
 * pointer is in a band. A band takes at most a quarter of a short window.
 */
export function edgeScrollSpeed(clientY: number, viewHeight: number): number {
  const band = Math.min(EDGE_BAND, viewHeight / 4);
  const speed = (depth: number) => SLOWEST + (FASTEST - SLOWEST) * Math.min(depth / band, 1);
  if (clientY < band) return -speed(band - clientY);
  if (clientY > viewHeight - band) return speed(clientY - (viewHeight - band));
  return 0;
}

export class EdgeAutoScroller {
  private speed = 0;
  private frame = 0;
  private lastTime = 0;
  /** Fractions of a pixel not scrolled yet, so that slow speeds still add up. */
  private carry = 0;

  /**
   * The window's height, read once until the window is resized: reading it
   * can force a layout, and it would otherwise be read on every pointer move.
   */
  private height: number | null = null;

  constructor(private readonly win: Window = window) {
    win.addEventListener('resize', () => {
      this.height = null;
    });
  }

  /** Follows the pointer: scrolls while it is in a band, and stops at once when it leaves. */
  follow(clientY: number): void {
    this.height ??= this.win.innerHeight;
    this.speed = edgeScrollSpeed(clientY, this.height);
    if (this.speed === 0) {
      this.stop();
    } else if (!this.frame) {
      this.lastTime = this.win.performance.now();
      this.frame = this.win.requestAnimationFrame(this.tick);
    }
  }

  stop(): void {
    if (this.frame) this.win.cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.speed = 0;
    this.carry = 0;
  }

  private readonly tick = (time: number) => {
    // A frame that came late (a busy page) does not turn into a jump.
    const elapsed = Math.min(Math.max(time - this.lastTime, 0), 50);
    this.lastTime = time;
    this.carry += (this.speed * elapsed) / 1000;
    const whole = Math.trunc(this.carry);
    if (whole !== 0) {
      this.carry -= whole;
      this.win.scrollBy(0, whole);
    }
    this.frame = this.win.requestAnimationFrame(this.tick);
  };
}

/** The page's one scroller, shared by drags and resizes (only one of them runs at a time). */
export const pageEdgeScroller = new EdgeAutoScroller();

/**
 * While a drag runs, the page scrolls when the pointer is held in an edge
 * band. The pointer sensor hands over each move it handles, so no second move
 * listener runs during a drag; a keyboard drag hands over none and leaves the
 * scrolling to its own sensor.
 */
export const dragEdgeScroll = {
  follow(clientY: number): void {
    if (dragSession.running()) pageEdgeScroller.follow(clientY);
  },
  stop(): void {
    pageEdgeScroller.stop();
  },
};
