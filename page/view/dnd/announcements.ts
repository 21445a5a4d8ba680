import type { Active, Announcements, Over, ScreenReaderInstructions } from '@dnd-kit/core';
import { formatTimeRange } from '../schedule/formatTimeRange';

// Spoken by screen readers through the drag context's live region.

export const screenReaderInstructions: ScreenReaderInstructions = {
  draggable:
    'To pick up a task, press Space or Enter. ' +
    'Use the arrow keys to move it over the list or the schedule. ' +
    'Press Space or Enter again to drop it, or Escape to cancel.',
};

function itemName(active: Active): string {
  const data = active.data.current ?? {};
  const task = data.task as { content?: unknown } | undefined;
  const text = typeof data.content === 'string' ? data.content : typeof task?.content === 'string' ? task.content : '';
  const kind = data.source === 'scheduledTask' ? 'Time block' : 'Task';
  return text ? `${kind} "${text}"` : kind;
}

function placeName(over: Over): string {
  const data = over.data.current ?? {};
  const match = /time-(\d+)-(\d+)/.exec(String(data.timeBlockId ?? ''));
  if (match) {
    const t = { hour: Number(match[1]), minute: Number(match[2]) };
    // A one-instant range reads as a single time: "9:15AM".
    const text = formatTimeRange(t, t).split(' - ')[1];
    return `the ${text} slot of the schedule`;
  }
  if (typeof data.content === 'string') return `task "${data.content}" in the list`;
  return 'a drop target';
}

export const announcements: Announcements = {
  onDragStart({ active }) {
    return `Picked up ${itemName(active)}.`;
  },
  onDragOver({ active, over }) {
    return over ? `${itemName(active)} is over ${placeName(over)}.` : `${itemName(active)} is no longer over a drop target.`;
  },
  onDragEnd({ active, over }) {
    return over ? `${itemName(active)} was dropped on ${placeName(over)}.` : `${itemName(active)} was dropped outside any target; nothing changed.`;
  },
  onDragCancel({ active }) {
    return `Dragging was cancelled. ${itemName(active)} went back to its place.`;
  },
};
