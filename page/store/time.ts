import type { Instant } from './types';

/** Epoch milliseconds of an instant given either as a number or as a Date. */
export function toMs(instant: Instant): number {
  return typeof instant === 'number' ? instant : instant.getTime();
}

/** Whether an instant can be stored and turned back into a valid Date. */
export function isValidInstant(ms: unknown): ms is number {
  // 8.64e15 is the largest magnitude a Date can hold; beyond it toISOString throws.
  return typeof ms === 'number' && Number.isFinite(ms) && Math.abs(ms) <= 8.64e15;
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;

/**
 * The local calendar day of an instant as "Mon Dec 14 2026". Built from fixed
 * English names so that the remembered day compares equal whatever the
 * user's language settings are.
 */
export function dayText(instant: Instant): string {
  const d = new Date(toMs(instant));
  const day = String(d.getDate()).padStart(2, '0');
  const year = String(d.getFullYear()).padStart(4, '0');
  return `${WEEKDAYS[d.getDay()]} ${MONTHS[d.getMonth()]} ${day} ${year}`;
}

/** Last hour of the schedule: blocks end no later than 20:00. */
export const SCHEDULE_END_HOUR = 20;

/**
 * 20:00:00.000 local time on the calendar day of the instant. Set on the day
 * itself rather than added to midnight, so it stays right on days whose
 * length differs from 24 hours.
 */
export function scheduleEndOfDay(instant: Instant): number {
  const d = new Date(toMs(instant));
  d.setHours(SCHEDULE_END_HOUR, 0, 0, 0);
  return d.getTime();
}
