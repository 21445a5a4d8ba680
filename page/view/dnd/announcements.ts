import { clockTimeOf, formatTimeRange } from '../schedule/formatTimeRange';
import { DEFAULT_DURATION_MINUTES, MINUTE_MS } from '../schedule/geometry';
import { fitInDay } from '../../store/scheduleDay';
import { isBlockPayload, isRowPayload, isSlotPayload, parseSlotId, slotStart } from './payload';
import type { DragNode } from './dragSession';

// Spoken by screen readers through the drag layer's live region.

/** How to drag from the keyboard: every draggable item is described by it. */
export const screenReaderInstructions =
  'To pick up a task, press Space or Enter. ' +
  'Use the Up and Down arrow keys to move it to the next place in the list or the next quarter hour of the schedule, ' +
  'Page Up and Page Down to move it by an hour, ' +
  'and Alt+Left or Alt+Right to show the day before or after. ' +
  'Press Space or Enter again to drop it, or Escape to cancel.';

function itemName(item: DragNode): string {
  const data = item.data;
  if (isBlockPayload(data)) return data.task.content ? `Time block "${data.task.content}"` : 'Time block';
  return isRowPayload(data) && data.content ? `Task "${data.content}"` : 'Task';
}

/** How long the block is that the item makes or is: a block's own length, a new block's for a task. */
function minutesOf(item: DragNode): number {
  const data = item.data;
  return isBlockPayload(data) ? Math.round((data.endTimeMs - data.startTimeMs) / MINUTE_MS) : DEFAULT_DURATION_MINUTES;
}

/**
 * Where the item is: for a slot, the times the block would have if it were
 * dropped there, as the schedule writes them ("the schedule at 9:15 -
 * 9:45AM"), kept within the day as a drop keeps it.
 */
function placeName(item: DragNode, over: DragNode): string {
  const data = over.data;
  if (isSlotPayload(data)) {
    // The guard has checked that the identifier names a slot.
    const time = parseSlotId(data.timeBlockId)!;
    const { startMs, endMs } = fitInDay(slotStart(data.date, time), minutesOf(item) * MINUTE_MS);
    return `the schedule at ${formatTimeRange(clockTimeOf(new Date(startMs)), clockTimeOf(new Date(endMs)))}`;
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
    return over ? `${itemName(item)} is over ${placeName(item, over)}.` : `${itemName(item)} is no longer over a drop target.`;
  },
  end(item: DragNode, over: DragNode | null): string {
    return over ? `${itemName(item)} was dropped on ${placeName(item, over)}.` : `${itemName(item)} was dropped outside any target; nothing changed.`;
  },
  /** The drag now goes on over another day. */
  dayShown(day: Date): string {
    return `Showing ${dayName(day)}.`;
  },
  cancel(item: DragNode): string {
    return `Dragging was cancelled. ${itemName(item)} went back to its place.`;
  },
};
