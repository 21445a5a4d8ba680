import type { Instant, TimeBlock } from './types';
import { toMs } from './time';

// The rules of a schedule day, shared by the store (which keeps moved blocks
// inside the day) and the views (which draw the day and the present task).

/** The schedule runs from 08:00 to 20:00 local time. */
export const SCHEDULE_FIRST_HOUR = 8;
/** Last hour of the schedule: blocks end no later than 20:00. */
export const SCHEDULE_LAST_HOUR = 20;

/**
 * 20:00:00.000 local time on the calendar day of the instant. Set on the day
 * itself rather than added to midnight, so it stays right on days whose
 * length differs from 24 hours.
 */
export function scheduleEndOfDay(instant: Instant): number {
  const d = new Date(toMs(instant));
  d.setHours(SCHEDULE_LAST_HOUR, 0, 0, 0);
  return d.getTime();
}

/**
 * Where a block of `lengthMs` asked to start at `start` lands: there, unless
 * it would then end after 20:00 of that day; then earlier, so that it ends
 * at 20:00. Its length never changes.
 */
export function fitInDay(start: Instant, lengthMs: number): { startMs: number; endMs: number } {
  const asked = toMs(start);
  const startMs = Math.min(asked, scheduleEndOfDay(asked) - lengthMs);
  return { startMs, endMs: startMs + lengthMs };
}

/** Whether a block covers an instant: its start is inside, its end is not. */
export function blockCovers(block: Pick<TimeBlock, 'startTimeMs' | 'endTimeMs'>, ms: number): boolean {
  return block.startTimeMs <= ms && ms < block.endTimeMs;
}
