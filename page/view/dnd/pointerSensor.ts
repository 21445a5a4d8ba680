import type { Point } from './dragSession';
import type { DragControl, Sensor } from './sensor';
import { dragEdgeScroll } from './edgeAutoScroll';
import { DayHold, dayStepAt } from './dayHold';
import { dayChangeOf } from './keyboardSensor';
import { keyOf } from '../../theme/keys';

/** A pointer drag starts once the pointer has moved strictly more than this far (CSS pixels) from where it was pressed. */
export const POINTER_ACTIVATION_DISTANCE = 10;

const preventDefault = (event: Event) => event.preventDefault();

/**
 * The click that a release after a drag makes is no click on what lies under
 * the pointer. It comes right after the release, within the same task, and
 * before any new press.
 */
function swallowNextClick(win: Window) {
  const stop = () => {
    clearTimeout(timer);
    win.removeEventListener('click', swallow, true);
    win.removeEventListener('pointerdown', stop, true);
  };
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    stop();
  };
  win.addEventListener('click', swallow, true);
  win.addEventListener('pointerdown', stop, true);
  const timer = setTimeout(stop);
}

/**
 * A press of the primary pointer button on an item's activator, followed
 * until its release. It becomes a drag once the pointer has moved past the
 * activation distance; a press released before that stays a click. During a
 * drag every move is handed to the drag layer as the item's movement over the
 * page's content (the pointer's movement plus the page's scroll), also when
 * the page scrolls under a pointer held still, and steers the page's edge
 * scrolling. Held over "Previous day" or "Next day", the item drops nowhere
 * and, after a while, the displayed day steps; a release there cancels.
 * Alt+Left, Alt+Right and Alt+Home show another day, as in a keyboard drag.
 * Escape, a resize of the window and the page becoming hidden cancel, as does
 * the system taking the pointer away.
 */
export class PointerSensor implements Sensor {
  private readonly doc: Document;
  private readonly win: Window;
  private readonly origin: Point;
  private readonly originScroll: Point;
  private readonly pointerId: number;
  private readonly activator: Element;
  private last: Point;
  private dragging = false;
  private readonly dayHold: DayHold;

  constructor(
    down: PointerEvent,
    private readonly control: DragControl,
  ) {
    this.activator = down.currentTarget as Element;
    this.doc = this.activator.ownerDocument;
    this.win = this.doc.defaultView ?? window;
    this.pointerId = down.pointerId;
    this.origin = this.last = { x: down.clientX, y: down.clientY };
    this.dayHold = new DayHold((count) => this.control.changeDay(count));
    this.originScroll = { x: this.win.scrollX, y: this.win.scrollY };
    this.doc.addEventListener('pointermove', this.handleMove);
    this.doc.addEventListener('pointerup', this.handleUp);
    this.doc.addEventListener('pointercancel', this.handlePointerCancel);
    this.doc.addEventListener('keydown', this.handleKeyDown);
    // The browser's own dragging of text or images would take the pointer away.
    this.doc.addEventListener('dragstart', preventDefault);
    this.win.addEventListener('resize', this.handleCancel);
    this.win.addEventListener('visibilitychange', this.handleCancel);
    this.win.addEventListener('contextmenu', preventDefault);
  }

  detach(): void {
    this.doc.removeEventListener('pointermove', this.handleMove);
    this.doc.removeEventListener('pointerup', this.handleUp);
    this.doc.removeEventListener('pointercancel', this.handlePointerCancel);
    this.doc.removeEventListener('keydown', this.handleKeyDown);
    this.doc.removeEventListener('dragstart', preventDefault);
    this.doc.removeEventListener('selectionchange', this.clearSelection);
    this.win.removeEventListener('resize', this.handleCancel);
    this.win.removeEventListener('visibilitychange', this.handleCancel);
    this.win.removeEventListener('contextmenu', preventDefault);
    this.win.removeEventListener('scroll', this.handleScroll);
    this.dayHold.stop();
    if (this.dragging) {
      dragEdgeScroll.stop();
      try {
        if (this.activator.hasPointerCapture?.(this.pointerId)) this.activator.releasePointerCapture(this.pointerId);
      } catch {
        // The pointer is gone already; nothing holds it.
      }
      swallowNextClick(this.win);
    }
  }

  /** The item's movement over the page's content for the pointer at `client`. */
  private moved(client: Point): Point {
    return {
      x: client.x - this.origin.x + (this.win.scrollX - this.originScroll.x),
      y: client.y - this.origin.y + (this.win.scrollY - this.originScroll.y),
    };
  }

  private readonly clearSelection = () => this.doc.getSelection()?.removeAllRanges();

  private begin(): boolean {
    const pressed = { x: this.origin.x + this.originScroll.x, y: this.origin.y + this.originScroll.y };
    if (!this.control.start(this, pressed)) {
      this.detach();
      return false;
    }
    this.dragging = true;
    this.clearSelection();
    this.doc.addEventListener('selectionchange', this.clearSelection);
    this.win.addEventListener('scroll', this.handleScroll, { passive: true });
    try {
      // Every move and the release come to the drag, wherever the pointer goes.
      this.activator.setPointerCapture?.(this.pointerId);
    } catch {
      // Not a pointer the page can hold (released already): the document still hears it.
    }
    return true;
  }

  private readonly handleMove = (event: PointerEvent) => {
    if (event.pointerId !== this.pointerId) return;
    this.last = { x: event.clientX, y: event.clientY };
    if (!this.dragging) {
      const dx = this.last.x - this.origin.x;
      const dy = this.last.y - this.origin.y;
      if (Math.sqrt(dx * dx + dy * dy) <= POINTER_ACTIVATION_DISTANCE || !this.begin()) return;
    }
    this.follow();
    dragEdgeScroll.follow(this.last.y);
  };

  /** Moves the item to the pointer's last place, and holds it over the day button there, if any. */
  private follow() {
    const step = dayStepAt(this.doc, this.last);
    this.dayHold.over(step);
    this.control.move(this.moved(this.last), step !== null);
  }

  /** The page scrolled under the pointer (the edge scrolling, a wheel): the item moves over the content with it. */
  private readonly handleScroll = () => {
    this.follow();
  };

  private readonly handleUp = (event: PointerEvent) => {
    if (event.pointerId !== this.pointerId) return;
    const { dragging } = this;
    if (dragging && (event.clientX !== this.last.x || event.clientY !== this.last.y)) {
      // Released somewhere the last move did not report: the drop goes where the pointer is.
      this.last = { x: event.clientX, y: event.clientY };
      this.control.move(this.moved(this.last), dayStepAt(this.doc, this.last) !== null);
    }
    this.detach();
    if (!dragging) return;
    // A day button is no place to drop anything: let go there, the item goes back.
    if (dayStepAt(this.doc, this.last) !== null) this.control.cancel();
    else this.control.end();
  };

  private readonly handleKeyDown = (event: KeyboardEvent) => {
    if (keyOf(event) === 'Escape') {
      this.handleCancel(event);
      return;
    }
    const dayChange = this.dragging ? dayChangeOf(event) : null;
    if (dayChange === null) return;
    // Also the engine's history: Alt+Left would go back a page.
    event.preventDefault();
    this.control.changeDay(dayChange);
  };

  private readonly handlePointerCancel = (event: PointerEvent) => {
    if (event.pointerId === this.pointerId) this.handleCancel(event);
  };

  private readonly handleCancel = (event: Event) => {
    const { dragging } = this;
    if (dragging) event.preventDefault();
    this.detach();
    if (dragging) this.control.cancel();
  };
}
