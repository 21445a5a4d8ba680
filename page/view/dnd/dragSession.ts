import { useExternalStore, valueStore } from '../../store/externalStore';

/**
 * The dragged item or a drop target as the drag context hands it over: its
 * identifier and payload (one of ours, though whoever reads it checks every
 * key it needs).
 */
export interface DragNode {
  id: unknown;
  data?: object | null;
}

/** The drag in progress: what is dragged and the drop target it is over, if any. */
export interface DragSession {
  item: DragNode;
  over: DragNode | null;
}

const current = valueStore<DragSession | null>(null);

/**
 * The page's one record of the drag in progress, from its start to its end or
 * cancellation. The drag context writes it; the schedule's preview, the edge
 * scrolling and the undo keys read it, so they never disagree on whether a
 * drag is running.
 */
export const dragSession = {
  subscribe: current.subscribe,
  /** Whether a drag is running. */
  running(): boolean {
    return current.getSnapshot() !== null;
  },
  start(item: DragNode): void {
    current.set({ item, over: null });
  },
  /** The drop target under the item changed; ignored when no drag runs. */
  over(target: DragNode | null): void {
    const session = current.getSnapshot();
    if (session && session.over?.id !== target?.id) current.set({ ...session, over: target });
  },
  end(): void {
    if (current.getSnapshot() !== null) current.set(null);
  },
};

/** The drag in progress; the calling view redraws when it starts, ends or changes target. */
export function useDragSession(): DragSession | null {
  return useExternalStore(current);
}
