import { isSameDay } from 'date-fns';
import type { Instant, ScheduledTaskCopy, TimeBlock } from './types';
import { toMs } from './time';

/** A time block whose date-time fields are built from its millisecond fields. */
export function makeTimeBlock(
  taskCopy: ScheduledTaskCopy,
  start: Instant,
  end: Instant,
  instanceId: string,
): TimeBlock {
  const startTimeMs = toMs(start);
  const endTimeMs = toMs(end);
  // Member order is the stored order of a block.
  return {
    startTimeMs,
    endTimeMs,
    instanceId,
    task: taskCopy,
    startTime: new Date(startTimeMs),
    endTime: new Date(endTimeMs),
  };
}

/** A new list ordered by start; blocks with equal starts keep their order. */
export function sortTimeBlocksByStart(blocks: readonly TimeBlock[]): TimeBlock[] {
  // Array.prototype.sort is stable.
  return [...blocks].sort((a, b) => a.startTimeMs - b.startTimeMs);
}

/** The blocks, in their order, whose start lies on the local calendar date of `day`. */
export function timeBlocksOnDay(blocks: readonly TimeBlock[], day: Instant): TimeBlock[] {
  const dayMs = toMs(day);
  return blocks.filter((block) => isSameDay(block.startTimeMs, dayMs));
}
