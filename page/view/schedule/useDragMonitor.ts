import { useState } from 'react';
import { useDndMonitor, type Active } from '@dnd-kit/core';
import { isBlockPayload, isRowPayload } from '../dnd/payload';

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

/** What the schedule needs to know about a drag that has just started. */
export function trackingAtStart(active: Pick<Active, 'id' | 'data'>): DragTracking {
  const data = active.data.current;
  if (isBlockPayload(data)) {
    return {
      ...NONE,
      draggingBlockId: String(active.id),
      draggingBlockDuration: Math.trunc((data.endTimeMs - data.startTimeMs) / 60_000),
      draggingTaskContent: data.task.content || null,
    };
  }
  return { ...NONE, draggingTaskContent: (isRowPayload(data) && data.content) || null };
}

/** Follows the page's drag context: the dragged item and the target it is over. */
export function useDragMonitor(): DragTracking {
  const [tracking, setTracking] = useState<DragTracking>(NONE);
  useDndMonitor({
    onDragStart: ({ active }) => setTracking(trackingAtStart(active)),
    onDragOver: ({ over }) => setTracking((t) => ({ ...t, activeDroppableId: over ? String(over.id) : null })),
    onDragEnd: () => setTracking(NONE),
    onDragCancel: () => setTracking(NONE),
  });
  return tracking;
}
