import { useCallback, useEffect, useLayoutEffect, useMemo, useState, type KeyboardEvent, type PointerEvent, type RefObject } from 'react';
import { valueStore } from '../../store/externalStore';
import { sortShift, type Span } from '../tasklist/sorting';
import { displayedDay } from '../displayedDay';
import { DEFAULT_DURATION_MINUTES } from '../schedule/geometry';
import { announcements } from './announcements';
import { bestTarget, type MeasuredTarget, type Rect } from './collision';
import { dragSession, type DragNode, type DragSession, type ItemLook, type Point } from './dragSession';
import { isRowPayload, isSlotPayload } from './payload';
import { dragEdgeScroll } from './edgeAutoScroll';
import { KeyboardSensor, PICK_UP_KEYS } from './keyboardSensor';
import { PointerSensor } from './pointerSensor';
import type { DragControl, Sensor } from './sensor';
import { keyOf } from '../../theme/keys';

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

/** The schedule's quarter-hour slots as measured: their column's top and bottom on the content, and one slot's height. */
interface SlotColumn {
  top: number;
  bottom: number;
  quarter: number;
  /** The slots in time order. */
  slots: MeasuredTarget<Registration>[];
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
  /** The point of the item that the pointer holds, from the rectangle's top-left corner; the corner itself for the keyboard. */
  grab: Point;
  /** The schedule's slots, measured with the targets; null when there are none. */
  column: SlotColumn | null;
  /**
   * A keyboard drag's place among the places it can be dropped (see
   * `keyboardPlaces`); -1 for a row that is not among the list's rows
   * before its first step.
   */
  place: number;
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
  const slots = targets.filter((t) => isSlotPayload(t.target.data)).sort((a, b) => a.rect.top - b.rect.top);
  drag.column =
    slots.length === 0
      ? null
      : { top: slots[0].rect.top, bottom: Math.max(...slots.map((t) => t.rect.top + t.rect.height)), quarter: slots[0].rect.height, slots };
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
function looksOf(drag: ActiveDrag, moved: Point, overId: string | null, overSlot: boolean): Map<string, ItemLook> {
  // Drawn from its own place, wherever that now is.
  const drawn = drag.keyboardFocus ? moved : { x: moved.x - drag.shift.x, y: moved.y - drag.shift.y };
  const looks = new Map<string, ItemLook>();
  const { sort } = drag;
  const overIndex = sort && overId !== null ? sort.indexOf.get(overId) : undefined;
  if (!sort || overIndex === undefined) {
    // Over the schedule the row keeps its place: the preview, drawn where the
    // block would go, is what the pointer carries. Anywhere else (a day
    // button, the header) the row itself follows.
    const follows = overSlot === false && isRowPayload(drag.item.data);
    looks.set(drag.item.id, { dragging: true, x: follows ? Math.round(drawn.x) : 0, y: follows ? Math.round(drawn.y) : 0 });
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

/** The item's rectangle on the content, moved `moved` from where it was picked up: where it is drawn. */
function heldRect(drag: ActiveDrag, moved: Point): Rect {
  const { rect } = drag;
  // A keyboard's item keeps its place over the content wherever the layout moves its own.
  const along = drag.keyboardFocus ? drag.shift : { x: 0, y: 0 };
  return { left: rect.left + moved.x + along.x, top: rect.top + moved.y + along.y, width: rect.width, height: rect.height };
}

/** The height of the block that a list row would make: the length of a new block, in quarter-hour slots. */
const newBlockHeight = (column: SlotColumn) => (column.quarter * DEFAULT_DURATION_MINUTES) / 15;

/**
 * The rectangle that finds the item's target. A list row held over the
 * schedule stands for the block it would make there: a new block's height,
 * held at the pointer as the row was (a row grabbed below that height holds
 * the block by its middle), so that a tall row lands where the pointer is and
 * not where its top edge happens to be. Anywhere else, and for a block (it is
 * a block already), the item's own rectangle.
 */
function targetingRect(drag: ActiveDrag, held: Rect): Rect {
  const { column, grab } = drag;
  if (!column || !isRowPayload(drag.item.data)) return held;
  const holdY = held.top + grab.y;
  if (holdY < column.top || holdY >= column.bottom) return held;
  const height = newBlockHeight(column);
  const top = grab.y <= height ? holdY - grab.y : holdY - height / 2;
  return { left: held.left, top, width: held.width, height };
}

type Say = 'on change' | 'always' | 'never';

/**
 * Puts the item `moved` from its place over the target `chosen` (a keyboard's
 * step), or the target it overlaps most (undefined): the rows it moves aside,
 * its look; says the new target as `say` tells.
 */
function resolve(drag: ActiveDrag, moved: Point, chosen: Registration | null | undefined, say: Say) {
  if (!drag.targets) measure(drag);
  const at = heldRect(drag, moved);
  const target = drag.overNoTarget ? null : chosen !== undefined ? chosen : bestTarget(targetingRect(drag, at), drag.targets!);
  const before = drag.session.over;
  // A target whose payload changed (a slot now of another day) is a new one to drop on.
  const same = target !== null && target.id === before?.id && target.data === before.data;
  const over = same ? before : target && { id: target.id, data: target.data };
  drag.session = { item: drag.item, moved, over, at, grab: drag.grab };
  dragSession.update(drag.session, looksOf(drag, moved, target?.id ?? null, isSlotPayload(target?.data)));
  if (say === 'always' || (say === 'on change' && over !== before)) announcement.set(announcements.over(drag.item, over));
}

/** Resolves the item's new place by what it overlaps; announces a new target unless told to keep quiet. */
function moveTo(drag: ActiveDrag, moved: Point, quiet = false) {
  resolve(drag, moved, undefined, quiet ? 'never' : 'on change');
}

/**
 * Where a keyboard's item can be dropped, in the order the arrow keys go
 * through them: a list row goes through the list's rows (their places, its
 * own included), then the schedule's quarter hours; a block through the
 * quarter hours. A quarter hour counts when the block the item would make
 * starts there: later ones would only give the same block ending at 20:00.
 */
function keyboardPlaces(drag: ActiveDrag): { rows: number; slots: MeasuredTarget<Registration>[] } {
  if (!drag.targets) measure(drag);
  const rows = drag.sort ? drag.sort.ids.length : 0;
  const { column } = drag;
  if (!column) return { rows, slots: [] };
  const height = isRowPayload(drag.item.data) ? newBlockHeight(column) : drag.rect.height;
  const last = column.slots[column.slots.length - 1].rect.top;
  const slots = column.slots.filter((t, i) => i === 0 || t.rect.top + height <= last + 0.5);
  return { rows, slots };
}

/** The average distance from one drawn row's top to the next's. */
function rowPitch(spans: readonly (Span | undefined)[], fallback: number): number {
  let first = -1;
  let last = -1;
  spans.forEach((s, i) => {
    if (!s) return;
    if (first < 0) first = i;
    last = i;
  });
  return last > first ? (spans[last]!.top - spans[first]!.top) / (last - first) : fallback;
}

/**
 * Where the dragged row stands, on the content, when it is dropped on row
 * `j`: the rows between make room for it, so below its own place it ends
 * where row `j` ends, above it starts where row `j` starts. A row that a long
 * list does not draw is placed a row's pitch on from the nearest one drawn.
 */
function rowLandingTop(sort: ListSort, j: number): number {
  const { spans, activeIndex: a } = sort;
  const own = spans[a]!;
  const s = spans[j];
  if (j === a) return own.top;
  if (s) return j > a ? s.top + s.height - own.height : s.top;
  let k = j;
  while (k !== a && !spans[k]) k += j > a ? -1 : 1;
  return rowLandingTop(sort, k) + (j - k) * rowPitch(spans, own.height + 8);
}

/** Moves a keyboard's item to its place `place` (clamped to those there are) and says where it is, unless `quiet`. */
function placeAt(drag: ActiveDrag, place: number, quiet: boolean): Point {
  const { rows, slots } = keyboardPlaces(drag);
  const count = rows + slots.length;
  if (count === 0) return drag.session.moved;
  drag.place = Math.min(Math.max(place, 0), count - 1);
  let top: number;
  let target: Registration | undefined;
  if (drag.place < rows) {
    const sort = drag.sort!;
    top = rowLandingTop(sort, drag.place);
    const reg = droppables.get(sort.ids[drag.place]);
    target = reg?.node?.isConnected ? reg : undefined;
  } else {
    const slot = slots[drag.place - rows];
    top = slot.rect.top;
    target = slot.target;
  }
  const moved = { x: 0, y: top - (drag.rect.top + drag.shift.y) };
  resolve(drag, moved, target, quiet ? 'never' : 'always');
  return moved;
}

/** A keyboard's item at pick-up: at its own row, or at the quarter hour its block starts at. */
function firstPlace(drag: ActiveDrag): number {
  if (drag.sort) return drag.sort.activeIndex;
  if (isRowPayload(drag.item.data)) return -1;
  const { slots } = keyboardPlaces(drag);
  const over = drag.session.over?.id;
  const at = slots.findIndex((t) => t.target.id === over);
  if (at >= 0) return at;
  // A block whose start is no quarter hour, or lies past the last place: the nearest quarter hour.
  const top = heldRect(drag, { x: 0, y: 0 }).top;
  const nearest = slots.reduce((best, t, i) => (Math.abs(t.rect.top - top) < Math.abs(slots[best].rect.top - top) ? i : best), 0);
  return slots.length > 0 ? nearest : -1;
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

/** Displays another day during the drag; the drag goes on over that day, a keyboard's item at its time of day. */
function showDayDuring(d: ActiveDrag, change: number | 'today') {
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
    if (active === d) again(d);
  });
}

/** Resolves the item once more where it is, over the targets as drawn now, without a word: a keyboard's at its place, a pointer's under the pointer. */
function again(drag: ActiveDrag) {
  if (drag.keyboardFocus && drag.place >= 0) placeAt(drag, drag.place, true);
  else moveTo(drag, drag.session.moved, true);
}

/** How the sensors of one press or key drive the layer; each call is for this item's drag alone. */
function controlFor(reg: Registration, keyboardFocus: Element | null): DragControl {
  let drag: ActiveDrag | null = null;
  const mine = () => (drag && active === drag ? drag : null);
  return {
    start(sensor, pressedAt) {
      if (pressed === sensor) pressed = null;
      if (active || !reg.node) return false;
      const item = { id: reg.id, data: reg.data };
      const rect = contentRectOf(reg.node);
      const grab = pressedAt ? { x: pressedAt.x - rect.left, y: pressedAt.y - rect.top } : { x: 0, y: 0 };
      drag = {
        sensor,
        item,
        keyboardFocus,
        reg,
        rect,
        grab,
        column: null,
        place: -1,
        shift: { x: 0, y: 0 },
        targets: null,
        sort: null,
        overNoTarget: false,
        session: { item, moved: { x: 0, y: 0 }, over: null, at: rect, grab },
      };
      active = drag;
      // The pick-up is what is said; the target it starts over (its own place, for a row) goes without saying.
      moveTo(drag, { x: 0, y: 0 }, true);
      if (keyboardFocus) drag.place = firstPlace(drag);
      announcement.set(announcements.start(item));
      return true;
    },
    move(moved, overNoTarget = false) {
      const d = mine();
      if (!d) return;
      d.overNoTarget = overNoTarget;
      moveTo(d, moved);
    },
    step(count) {
      const d = mine();
      if (!d) return { x: 0, y: 0 };
      return placeAt(d, d.place + count, count === 0);
    },
    placeMoved() {
      return mine()?.shift ?? { x: 0, y: 0 };
    },
    changeDay(change) {
      const d = mine();
      if (d) showDayDuring(d, change);
    },
    end() {
      const d = mine();
      if (!d) return;
      // Resolved once more on the targets as drawn now, so the drop goes to the day on show.
      again(d);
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
  if (!reg?.draggable || !reg.node || active || event.target !== event.currentTarget || !PICK_UP_KEYS.includes(keyOf(event))) return;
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
  /** Displays another day during the drag in progress, as its own keys would; false when no drag runs. */
  showDay(change: number | 'today'): boolean {
    if (!active) return false;
    showDayDuring(active, change);
    return true;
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
