import { useMemo } from 'react';
import { isBlockPayload, isRowPayload } from '../dnd/payload';
import { useDragSelector, type DragNode } from '../dnd/dragSession';

export interface DragTracking {
  draggingBlockId: string | null;
  draggingBlockDuration: number | null;
  draggingTaskContent: string | null;
  activeDroppableId: string | null;
}

const NONE: DragTracking = {
  draggingBlockId: null,
  draggingBlockDuration: null,
  draggingTaskContent: null,
  activeDroppableId: null,
};

/** What the schedule needs to know about the dragged item. */
function trackingAtStart(item: DragNode): DragTracking {
  const data = item.data;
  if (isBlockPayload(data)) {
    return {
      ...NONE,
      draggingBlockId: String(item.id),
      draggingBlockDuration: Math.trunc((data.endTimeMs - data.startTimeMs) / 60_000),
      draggingTaskContent: data.task.content || null,
    };
  }
  return { ...NONE, draggingTaskContent: (isRowPayload(data) && data.content) || null };
}

/**
 * Follows the page's drag session: the dragged item and the target it is
 * over. The calling view redraws when either changes, not on every move.
 */
export function useDragMonitor(): DragTracking {
  const item = useDragSelector((session) => session?.item ?? null);
  const overId = useDragSelector((session) => (session?.over ? String(session.over.id) : null));
  const atStart = useMemo(() => (item ? trackingAtStart(item) : NONE), [item]);
  return useMemo(() => (overId ? { ...atStart, activeDroppableId: overId } : atStart), [atStart, overId]);
}
