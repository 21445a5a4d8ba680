import { isSameDay } from 'date-fns';
import type { Instant, ScheduledTaskCopy, TimeBlock } from './types';
import { toMs } from './time';
import { dayOf } from './calendarDay';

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

/**
 * The days whose blocks a change of the schedule touched, from the list
 * before it to the list after it: the day of each block that was added or
 * whose times changed, as it lies after the change, then the day of each
 * block that was taken away. A change of a block's task alone (its text, its
 * completion) moves nothing on the schedule and counts for no day. Each day
 * once, as its first instant, in that order.
 */
export function daysOfMovedBlocks(before: readonly TimeBlock[], after: readonly TimeBlock[]): Date[] {
  const was = new Map(before.map((b) => [b.instanceId, b]));
  const kept = new Set<string>();
  const starts: number[] = [];
  for (const block of after) {
    kept.add(block.instanceId);
    const old = was.get(block.instanceId);
    if (!old || old.startTimeMs !== block.startTimeMs || old.endTimeMs !== block.endTimeMs) starts.push(block.startTimeMs);
  }
  for (const block of before) if (!kept.has(block.instanceId)) starts.push(block.startTimeMs);
  const days: Date[] = [];
  for (const start of starts) {
    const day = dayOf(start);
    if (!days.some((d) => d.getTime() === day.getTime())) days.push(day);
  }
  return days;
}
