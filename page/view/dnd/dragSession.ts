import { useRef, useSyncExternalStore } from 'react';
import { valueStore } from '../../store/externalStore';
import type { Rect } from './collision';

/**
 * The dragged item or a drop target: its identifier and payload (one of
 * ours, though whoever reads it checks every key it needs).
 */
export interface DragNode {
  id: unknown;
  data?: object | null;
}

export interface Point {
  x: number;
  y: number;
}

/** The drag in progress: what is dragged, how far it has moved and the drop target it is over, if any. */
export interface DragSession {
  item: DragNode;
  /** Movement of the item over the page's content since pick-up, in CSS pixels. */
  moved: Point;
  over: DragNode | null;
  /** Where the item is drawn when it follows the pointer: its rectangle on the page's content, moved by `moved`. */
  at: Rect;
  /** The point of the item the pointer holds, from `at`'s top-left corner; the corner itself for the keyboard. */
  grab: Point;
}

/**
 * How one item is drawn during a drag: whether it is the dragged one, and
 * how far it is moved from its place (the dragged row follows the pointer,
 * the rows it passes make room for it), in whole CSS pixels.
 */
export interface ItemLook {
  dragging: boolean;
  x: number;
  y: number;
}

/** The look of every item that no drag touches. */
export const RESTING: ItemLook = Object.freeze({ dragging: false, x: 0, y: 0 });

const sameLook = (a: ItemLook, b: ItemLook) => a.dragging === b.dragging && a.x === b.x && a.y === b.y;

const current = valueStore<DragSession | null>(null);

/**
 * Looks that differ from RESTING, by item identifier. Each item listens to
 * its own entry only, so that a move tells the few items whose look changed
 * and not every item of a long list.
 */
let looks: ReadonlyMap<string, ItemLook> = new Map();
const lookListeners = new Map<string, (() => void)[]>();

function tellLook(id: string) {
  const listeners = lookListeners.get(id);
  if (listeners) for (const listener of [...listeners]) listener();
}

/**
 * The page's one record of the drag in progress, from its start to its end or
 * cancellation. The drag layer writes it; the rows, the blocks, the
 * schedule's preview, the edge scrolling and the undo keys read it, so they
 * never disagree on whether a drag is running.
 */
export const dragSession = {
  subscribe: current.subscribe,
  getSnapshot: current.getSnapshot,
  /** Whether a drag is running. */
  running(): boolean {
    return current.getSnapshot() !== null;
  },
  /**
   * Replaces the session and the items' looks; only the items whose look
   * changed are told, and the session's listeners only when it changed.
   */
  update(next: DragSession | null, nextLooks: ReadonlyMap<string, ItemLook> = new Map()): void {
    const before = looks;
    looks = nextLooks;
    for (const [id, look] of before) {
      const now = nextLooks.get(id);
      if (!now || !sameLook(look, now)) tellLook(id);
    }
    for (const id of nextLooks.keys()) if (!before.has(id)) tellLook(id);
    if (next !== current.getSnapshot()) current.set(next);
  },
  end(): void {
    if (current.getSnapshot() !== null || looks.size > 0) this.update(null);
  },
  /** How the item is drawn now. */
  lookOf(id: string): ItemLook {
    return looks.get(id) ?? RESTING;
  },
  /** Calls the listener whenever the item's look changes; returns the unsubscribe. */
  subscribeLook(id: string, listener: () => void): () => void {
    // One entry per subscription, so that a listener subscribed twice is told twice.
    const entry = () => listener();
    const list = lookListeners.get(id);
    if (list) list.push(entry);
    else lookListeners.set(id, [entry]);
    return () => {
      const now = lookListeners.get(id);
      const at = now ? now.indexOf(entry) : -1;
      if (at < 0) return;
      if (now!.length === 1) lookListeners.delete(id);
      else now!.splice(at, 1);
    };
  },
};

/**
 * A value derived from the drag session; the calling view redraws only when
 * the value changes by `equal`, not on every move of the drag.
 */
export function useDragSelector<T>(select: (session: DragSession | null) => T, equal: (a: T, b: T) => boolean = Object.is): T {
  // The last session read and the value chosen for it: a session that gives
  // an equal value hands back the very same value, which is what tells the
  // view that nothing changed.
  const last = useRef<{ session: DragSession | null; value: T } | null>(null);
  const get = () => {
    const session = current.getSnapshot();
    const seen = last.current;
    if (seen && seen.session === session) return seen.value;
    const value = select(session);
    if (seen && equal(seen.value, value)) {
      seen.session = session;
      return seen.value;
    }
    last.current = { session, value };
    return value;
  };
  return useSyncExternalStore(current.subscribe, get, get);
}
