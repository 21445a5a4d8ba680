import type { Active, Announcements, Over, ScreenReaderInstructions } from '@dnd-kit/core';
import { formatTimeRange } from '../schedule/formatTimeRange';
import { isBlockPayload, isRowPayload, isSlotPayload, parseSlotId } from './payload';

// Spoken by screen readers through the drag context's live region.

export const screenReaderInstructions: ScreenReaderInstructions = {
  draggable:
    'To pick up a task, press Space or Enter. ' +
    'Use the arrow keys to move it over the list or the schedule. ' +
    'Press Space or Enter again to drop it, or Escape to cancel.',
};

function itemName(active: Active): string {
  const data = active.data.current;
  if (isBlockPayload(data)) return data.task.content ? `Time block "${data.task.content}"` : 'Time block';
  return isRowPayload(data) && data.content ? `Task "${data.content}"` : 'Task';
}

function placeName(over: Over): string {
  const data = over.data.current;
  const time = isSlotPayload(data) ? parseSlotId(data.timeBlockId) : null;
  if (time) {
    // A one-instant range reads as a single time: "9:15AM".
    const text = formatTimeRange(time, time).split(' - ')[1];
    return `the ${text} slot of the schedule`;
  }
  if (isRowPayload(data)) return `task "${data.content}" in the list`;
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
