import { useCallback, useEffect, useLayoutEffect, useMemo, useState, type KeyboardEvent, type PointerEvent, type RefObject } from 'react';
import { valueStore } from '../../store/externalStore';
import { sortShift, type Span } from '../tasklist/sorting';
import { displayedDay } from '../displayedDay';
import { announcements } from './announcements';
import { bestTarget, type MeasuredTarget, type Rect } from './collision';
import { dragSession, type DragNode, type DragSession, type ItemLook, type Point } from './dragSession';
import { dragEdgeScroll } from './edgeAutoScroll';
import { KeyboardSensor, PICK_UP_KEYS } from './keyboardSensor';
import { PointerSensor } from './pointerSensor';
import type { DragControl, Sensor } from './sensor';

// The page's drag layer: which items can be dragged and dropped on, the drag
// in progress, and the hooks through which rows, blocks and slots take part.
// Every move is resolved here at once (target, sorting, looks), so whatever
// reads the drag session sees the target under the item at that moment.

/**
 * An item that takes part in drags, as its view registered it. It is also
 * the ref of the item's element: the element is known as soon as it is drawn,
 * with no callback made for each item.
 */
class Registration {
  /** The element whose rectangle is dragged, and dropped on. */
  node: HTMLElement | null = null;

  constructor(
    readonly id: string,
    /** Its payload, as last drawn. */
    public data: object,
    /** Whether it can be picked up now. */
    public draggable: boolean,
  ) {}

  get current(): HTMLElement | null {
    return this.node;
  }

  set current(node: HTMLElement | null) {
    this.node = node;
    if (node) registrationOf.set(node, this);
  }
}

/** The ref of an element inside the dragged one that alone picks the item up. */
class ActivatorRef {
  current: HTMLElement | null = null;

  constructor(private readonly reg: Registration) {}

  set(node: HTMLElement | null) {
    this.current = node;
    if (node) registrationOf.set(node, this.reg);
  }
}

/**
 * Drop targets by identifier, in the order they registered: on equal overlap
 * the one registered first wins. Each registration is one entry, added or
 * removed in place.
 */
const droppables = new Map<string, Registration>();
/** The item behind each element that picks one up (and each dragged element). */
const registrationOf = new WeakMap<Element, Registration>();
/** The identifiers of the sortable list's rows, in shown order. */
let listOrder: readonly string[] = [];
/** Each row's index in `listOrder`, made when a drag first needs it: a list can hold tens of thousands of rows. */
let listIndexOf: Map<string, number> | null = null;

function listIndex(): Map<string, number> {
  listIndexOf ??= new Map(listOrder.map((id, i) => [id, i]));
  return listIndexOf;
}

interface ListSort {
  ids: readonly string[];
  indexOf: Map<string, number>;
  /** The places of the rows drawn, by index; a row not drawn has none. */
  spans: (Span | undefined)[];
  activeIndex: number;
}

interface ActiveDrag {
  sensor: Sensor;
  item: DragNode & { id: string };
  /** The element that picked the item up from the keyboard, which keeps the focus; null for a pointer drag. */
  keyboardFocus: Element | null;
  /** The dragged item's registration: its element is measured again with the targets. */
  reg: Registration;
  /** The dragged element's rectangle at pick-up, on the page's content. */
  rect: Rect;
  /**
   * How far the dragged element's own place has moved on the content since
   * pick-up: the page's layout changed under the drag (the header grows a
   * line when another day is shown). A pointer drag keeps the item under the
   * pointer; a keyboard drag keeps it over the same place of the content.
   */
  shift: Point;
  /** Drop targets measured on the content, or null when they must be measured before the next move is resolved. */
  targets: MeasuredTarget<Registration>[] | null;
  /** The list's rows, when the dragged item is one of them. */
  sort: ListSort | null;
  /** Whether the item is held where nothing may be dropped, whatever target it overlaps. */
  overNoTarget: boolean;
  session: DragSession;
}

let active: ActiveDrag | null = null;
/** A pointer press on an item that has not become a drag (yet). */
let pressed: Sensor | null = null;

export type DropHandler = (item: DragNode, over: DragNode | null) => void;
let dropHandler: DropHandler | null = null;

/** What the live region says: the last announcement of a drag. */
export const announcement = valueStore('');

/** The identifier of the element that describes how to drag from the keyboard. */
export const INSTRUCTIONS_ID = 'drag-instructions';

const contentRectOf = (node: Element, shift: Point = { x: 0, y: 0 }): Rect => {
  const r = node.getBoundingClientRect();
  return { left: r.left + window.scrollX - shift.x, top: r.top + window.scrollY - shift.y, width: r.width, height: r.height };
};

/**
 * Measures every drop target on the page's content where it stands in the
 * layout: a row moved aside for the dragged one is measured at its own place.
 */
function measure(drag: ActiveDrag) {
  const targets: MeasuredTarget<Registration>[] = [];
  const rects = new Map<string, Rect>();
  for (const reg of droppables.values()) {
    if (!reg.node?.isConnected) continue;
    const rect = contentRectOf(reg.node, dragSession.lookOf(reg.id));
    targets.push({ target: reg, rect });
    rects.set(reg.id, rect);
  }
  drag.targets = targets;
  const own = drag.reg.node;
  if (own?.isConnected) {
    const now = contentRectOf(own, dragSession.lookOf(drag.item.id));
    drag.shift = { x: now.left - drag.rect.left, y: now.top - drag.rect.top };
  }
  const indexOf = listIndex();
  const activeIndex = indexOf.get(drag.item.id);
  if (activeIndex === undefined) {
    drag.sort = null;
    return;
  }
  // Only the rows drawn have a place; a long list draws those near the window (and the dragged one).
  const spans: (Span | undefined)[] = [];
  for (const [id, rect] of rects) {
    const i = indexOf.get(id);
    if (i !== undefined) spans[i] = rect;
  }
  drag.sort = { ids: listOrder, indexOf, activeIndex, spans };
}

/** The looks of the drag: the dragged item, and the rows that make room for it while it is over the list. */
function looksOf(drag: ActiveDrag, moved: Point, overId: string | null): Map<string, ItemLook> {
  // Drawn from its own place, wherever that now is.
  const drawn = drag.keyboardFocus ? moved : { x: moved.x - drag.shift.x, y: moved.y - drag.shift.y };
  const looks = new Map<string, ItemLook>();
  const { sort } = drag;
  const overIndex = sort && overId !== null ? sort.indexOf.get(overId) : undefined;
  if (!sort || overIndex === undefined) {
    // Over the schedule or nothing, the row keeps its place: the preview shows where it would go.
    looks.set(drag.item.id, { dragging: true, x: 0, y: 0 });
    return looks;
  }
  looks.set(drag.item.id, { dragging: true, x: Math.round(drawn.x), y: Math.round(drawn.y) });
  const { activeIndex, spans, ids } = sort;
  for (let i = Math.min(activeIndex, overIndex); i <= Math.max(activeIndex, overIndex); i++) {
    const y = Math.round(sortShift(spans, activeIndex, overIndex, i));
    if (y !== 0) looks.set(ids[i], { dragging: false, x: 0, y });
  }
  return looks;
}

/** Resolves the item's new place: its target, the rows it moves aside, its look; announces a new target unless told to keep quiet. */
function moveTo(drag: ActiveDrag, moved: Point, quiet = false) {
  if (!drag.targets) measure(drag);
  const { rect } = drag;
  const along = drag.keyboardFocus ? drag.shift : { x: 0, y: 0 };
  const dragged = { left: rect.left + moved.x + along.x, top: rect.top + moved.y + along.y, width: rect.width, height: rect.height };
  const target = drag.overNoTarget ? null : bestTarget(dragged, drag.targets!);
  const before = drag.session.over;
  // A target whose payload changed (a slot now of another day) is a new one to drop on.
  const same = target !== null && target.id === before?.id && target.data === before.data;
  const over = same ? before : target && { id: target.id, data: target.data };
  drag.session = { item: drag.item, moved, over };
  dragSession.update(drag.session, looksOf(drag, moved, target?.id ?? null));
  if (over !== before && !quiet) announcement.set(announcements.over(drag.item, over));
}

/** Ends the drag in progress, if any: the page shows every item at rest again. */
function finish(drag: ActiveDrag) {
  if (active !== drag) return;
  active = null;
  dragSession.end();
  dragEdgeScroll.stop();
  // A keyboard drag keeps the focus on the item; if a redraw lost it, it comes back.
  const activator = drag.keyboardFocus;
  if (!activator) return;
  requestAnimationFrame(() => {
    const focused = activator.ownerDocument.activeElement;
    if (activator.isConnected && (focused === null || focused === activator.ownerDocument.body)) (activator as HTMLElement).focus();
  });
}

/** How the sensors of one press or key drive the layer; each call is for this item's drag alone. */
function controlFor(reg: Registration, keyboardFocus: Element | null): DragControl {
  let drag: ActiveDrag | null = null;
  const mine = () => (drag && active === drag ? drag : null);
  return {
    start(sensor) {
      if (pressed === sensor) pressed = null;
      if (active || !reg.node) return false;
      const item = { id: reg.id, data: reg.data };
      drag = {
        sensor,
        item,
        keyboardFocus,
        reg,
        rect: contentRectOf(reg.node),
        shift: { x: 0, y: 0 },
        targets: null,
        sort: null,
        overNoTarget: false,
        session: { item, moved: { x: 0, y: 0 }, over: null },
      };
      active = drag;
      // The pick-up is what is said; the target it starts over (its own place, for a row) goes without saying.
      moveTo(drag, { x: 0, y: 0 }, true);
      announcement.set(announcements.start(item));
      return true;
    },
    move(moved, overNoTarget = false) {
      const d = mine();
      if (!d) return;
      d.overNoTarget = overNoTarget;
      moveTo(d, moved);
    },
    placeMoved() {
      return mine()?.shift ?? { x: 0, y: 0 };
    },
    changeDay(change) {
      const d = mine();
      if (!d) return;
      const was = displayedDay.getSnapshot().day;
      if (change === 'today') displayedDay.showToday();
      else displayedDay.step(change);
      const { day } = displayedDay.getSnapshot();
      if (day.getTime() === was.getTime()) return;
      // The schedule now draws the new day: its slots carry the new day's
      // date, and the header's line for another day may move them all.
      d.targets = null;
      announcement.set(announcements.dayShown(day));
      // The page redraws before the next frame; the item is then over the new
      // day's slot even if it does not move again. The announcement of the day
      // stays: the slot's time is the one it was over.
      requestAnimationFrame(() => {
        if (mine() === d) moveTo(d, d.session.moved, true);
      });
    },
    end() {
      const d = mine();
      if (!d) return;
      // Resolved once more on the targets as drawn now, so the drop goes to the day on show.
      moveTo(d, d.session.moved, true);
      const { item, over } = d.session;
      finish(d);
      announcement.set(announcements.end(item, over));
      dropHandler?.(item, over);
    },
    cancel() {
      const d = mine();
      if (!d) return;
      finish(d);
      announcement.set(announcements.cancel(d.item));
    },
  };
}

function onActivatorPointerDown(event: PointerEvent<Element>) {
  const reg = registrationOf.get(event.currentTarget);
  if (!reg?.draggable || active || !event.isPrimary || event.button !== 0) return;
  // A press whose release never came (it was let go outside the window) is over.
  pressed?.detach();
  pressed = new PointerSensor(event.nativeEvent, controlFor(reg, null));
}

function onActivatorKeyDown(event: KeyboardEvent<Element>) {
  const reg = registrationOf.get(event.currentTarget);
  // Only a key on the item itself picks it up, not one on a control inside it.
  if (!reg?.draggable || !reg.node || active || event.target !== event.currentTarget || !PICK_UP_KEYS.includes(event.code)) return;
  event.preventDefault();
  new KeyboardSensor(event.nativeEvent, reg.node, controlFor(reg, event.currentTarget));
}

/** The layer's side of the page-wide drag context: where drops go, and the stop when the page goes away. */
export const dragLayer = {
  setDropHandler(handler: DropHandler | null): void {
    dropHandler = handler;
  },
  /**
   * The drop targets moved on the page without one coming or going (a list
   * row was drawn at another height than assumed): a drag measures them again
   * before its next move. `scrolled` when the page scrolled by the same
   * amount to keep the window's view, which the drag's sensor is told.
   */
  layoutChanged(scrolled = false): void {
    if (!active) return;
    active.targets = null;
    if (scrolled) active.sensor.contentMoved?.();
  },
  /** Stops a press or a drag without dropping or announcing anything. */
  abort(): void {
    pressed?.detach();
    pressed = null;
    const drag = active;
    if (!drag) return;
    drag.sensor.detach();
    finish(drag);
  },
};

/** Props for the element that picks an item up: a focus stop, described for screen readers, listening for a press or a key. */
export interface ActivatorProps {
  tabIndex: 0;
  'aria-disabled': boolean;
  'aria-describedby': string;
  onPointerDown(event: PointerEvent<Element>): void;
  onKeyDown(event: KeyboardEvent<Element>): void;
}

// Shared by every item: the handlers find the item from the element they are called on.
const activatorProps = (disabled: boolean): ActivatorProps =>
  Object.freeze({
    tabIndex: 0,
    'aria-disabled': disabled,
    'aria-describedby': INSTRUCTIONS_ID,
    onPointerDown: onActivatorPointerDown,
    onKeyDown: onActivatorKeyDown,
  });
const ENABLED = activatorProps(false);
const DISABLED = activatorProps(true);

export interface Draggable<E extends HTMLElement = HTMLElement> {
  /** How the item is drawn: at rest, dragged, or moved aside. */
  look: ItemLook;
  /** The ref of the element that is dragged (and dropped on, for a droppable item); it picks the item up too unless another element does. */
  nodeRef: RefObject<E | null>;
  /** For an element inside the dragged one that alone picks the item up. */
  setActivatorRef(node: HTMLElement | null): void;
  activator: ActivatorProps;
}

/**
 * Keeps one registration per item, with its latest payload: the next press
 * and the next drop read them, no view does, so they are updated as drawn
 * rather than through an effect. A droppable item is a drop target from the
 * first paint on. A long list has one of these per row, so it is kept to a
 * single object and a single effect.
 */
function useRegistration(id: string, data: object, draggable: boolean, droppable: boolean, onLook?: (look: ItemLook) => void): Registration {
  const reg = useMemo(() => new Registration(id, data, draggable), [id]); // eslint-disable-line react-hooks/exhaustive-deps -- kept up to date below
  reg.data = data;
  reg.draggable = draggable;
  useEffect(() => {
    if (droppable) {
      droppables.set(reg.id, reg);
      if (active) active.targets = null;
    }
    const stop = onLook && dragSession.subscribeLook(reg.id, () => onLook(dragSession.lookOf(reg.id)));
    // A look that changed before this effect ran.
    onLook?.(dragSession.lookOf(reg.id));
    return () => {
      stop?.();
      if (!droppable) return;
      if (droppables.get(reg.id) === reg) droppables.delete(reg.id);
      if (active) active.targets = null;
    };
  }, [reg, droppable, onLook]);
  return reg;
}

/**
 * Makes an item draggable: `data` is its payload; a disabled item cannot be
 * picked up (a droppable one stays a drop target). The calling view redraws
 * only when the item's own look changes.
 */
export function useDraggable<E extends HTMLElement>(id: string, data: object, { disabled = false, droppable = false } = {}): Draggable<E> {
  // The state setter is the same function for the view's lifetime, so the subscription is made once.
  const [look, setLook] = useState(() => dragSession.lookOf(id));
  const reg = useRegistration(id, data, !disabled, droppable, setLook);
  const activatorRef = useMemo(() => new ActivatorRef(reg), [reg]);
  return { look, nodeRef: reg as RefObject<E | null>, setActivatorRef: useCallback((node) => activatorRef.set(node), [activatorRef]), activator: disabled ? DISABLED : ENABLED };
}

/** Makes an element a drop target with `data` as its payload; returns the ref for the element. */
export function useDroppable<E extends HTMLElement>(id: string, data: object): RefObject<E | null> {
  return useRegistration(id, data, false, true) as RefObject<E | null>;
}

/** Publishes the sortable list's rows in shown order: a row dragged over another makes the rows between move aside. */
export function useSortableOrder(ids: readonly string[]): void {
  useLayoutEffect(() => {
    listOrder = ids;
    listIndexOf = null;
    if (active) active.targets = null;
    return () => {
      if (listOrder !== ids) return;
      listOrder = [];
      listIndexOf = null;
    };
  }, [ids]);
}
