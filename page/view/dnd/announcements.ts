import { formatTimeRange } from '../schedule/formatTimeRange';
import { isBlockPayload, isRowPayload, isSlotPayload, parseSlotId } from './payload';
import type { DragNode } from './dragSession';

// Spoken by screen readers through the drag layer's live region.

/** How to drag from the keyboard: every draggable item is described by it. */
export const screenReaderInstructions =
  'To pick up a task, press Space or Enter. ' +
  'Use the arrow keys to move it over the list or the schedule, ' +
  'and Alt+Left or Alt+Right to show the day before or after. ' +
  'Press Space or Enter again to drop it, or Escape to cancel.';

function itemName(item: DragNode): string {
  const data = item.data;
  if (isBlockPayload(data)) return data.task.content ? `Time block "${data.task.content}"` : 'Time block';
  return isRowPayload(data) && data.content ? `Task "${data.content}"` : 'Task';
}

function placeName(over: DragNode): string {
  const data = over.data;
  const time = isSlotPayload(data) ? parseSlotId(data.timeBlockId) : null;
  if (time) {
    // A one-instant range reads as a single time: "9:15AM".
    const text = formatTimeRange(time, time).split(' - ')[1];
    return `the ${text} slot of the schedule`;
  }
  if (isRowPayload(data)) return `task "${data.content}" in the list`;
  return 'a drop target';
}

// English names whatever the user's language, as the date header's. Made on
// first use: a date format loads the engine's locale and calendar data, a few
// megabytes that a start, which announces nothing, need not pay for.
let dayNames: Intl.DateTimeFormat | undefined;

/** "Thursday 17 December": the day's local date, in words. */
function dayName(day: Date): string {
  dayNames ??= new Intl.DateTimeFormat('en-GB', { weekday: 'long', day: 'numeric', month: 'long' });
  const parts = Object.fromEntries(dayNames.formatToParts(day).map((p) => [p.type, p.value]));
  return `${parts.weekday} ${parts.day} ${parts.month}`;
}

export const announcements = {
  start(item: DragNode): string {
    return `Picked up ${itemName(item)}.`;
  },
  over(item: DragNode, over: DragNode | null): string {
    return over ? `${itemName(item)} is over ${placeName(over)}.` : `${itemName(item)} is no longer over a drop target.`;
  },
  end(item: DragNode, over: DragNode | null): string {
    return over ? `${itemName(item)} was dropped on ${placeName(over)}.` : `${itemName(item)} was dropped outside any target; nothing changed.`;
  },
  /** The drag now goes on over another day. */
  dayShown(day: Date): string {
    return `Showing ${dayName(day)}.`;
  },
  cancel(item: DragNode): string {
    return `Dragging was cancelled. ${itemName(item)} went back to its place.`;
  },
};
