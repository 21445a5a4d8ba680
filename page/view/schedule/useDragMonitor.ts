import { useState } from 'react';
import { useDndMonitor, type Active } from '@dnd-kit/core';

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

function msOf(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number' || typeof value === 'string') return new Date(value).getTime();
  return NaN;
}

/** What the schedule needs to know about a drag that has just started. */
export function trackingAtStart(active: Pick<Active, 'id' | 'data'>): DragTracking {
  const data = active.data.current ?? {};
  const task = data.task as { content?: unknown } | undefined;
  const text = data.content ?? task?.content;
  const next: DragTracking = { ...NONE };
  if (typeof text === 'string' && text) next.draggingTaskContent = text;
  if (data.source === 'scheduledTask') {
    next.draggingBlockId = String(active.id);
    const minutes = Math.trunc((msOf(data.endTime) - msOf(data.startTime)) / 60_000);
    if (data.startTime != null && data.endTime != null && Number.isFinite(minutes)) next.draggingBlockDuration = minutes;
  }
  return next;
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
