import { differenceInCalendarDays, isSameDay } from 'date-fns';
import type { Instant } from './types';
import { toMs } from './time';

// Local calendar days as the planner shows them. A day is held as its first
// instant: local midnight, or where the clocks skip midnight (a zone that
// changes at 00:00), the first moment that exists on that date. Days are
// counted and stepped by their calendar date, never by 24-hour lengths, so a
// 23- or 25-hour day is still exactly one day.

/** The first instant of the local calendar day of `instant`. */
export function dayOf(instant: Instant): Date {
  const d = new Date(toMs(instant));
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

/** The first instant of the day `count` calendar days after that of `day` (before it when negative). */
export function addCalendarDays(day: Instant, count: number): Date {
  const d = new Date(toMs(day));
  // The date overflows into the next month or year as the calendar does.
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + count);
}

/** How many calendar days `day` lies after `from`: 1 for tomorrow, -1 for yesterday, 0 on the same date. */
export function calendarDaysBetween(from: Instant, day: Instant): number {
  return differenceInCalendarDays(toMs(day), toMs(from));
}

/** Whether two instants fall on the same local calendar date. */
export function onSameDay(a: Instant, b: Instant): boolean {
  return isSameDay(toMs(a), toMs(b));
}

/**
 * The day to display so that a change touching `changed` days is in view:
 * none (stay) when the displayed day is one of them or there are none;
 * otherwise today when it is one of them, else the earliest.
 */
export function dayToReveal(changed: readonly Date[], displayed: Instant, today: Instant): Date | null {
  if (changed.length === 0 || changed.some((d) => onSameDay(d, displayed))) return null;
  const todays = changed.find((d) => onSameDay(d, today));
  if (todays) return dayOf(todays);
  return dayOf(Math.min(...changed.map((d) => d.getTime())));
}
