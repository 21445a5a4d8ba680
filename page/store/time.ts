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

/**
 * The local calendar day of an instant as "Mon Dec 14 2026". The language
 * standard fixes this format of toDateString (English day and month names,
 * two-digit day, four-digit year) whatever the user's language settings
 * are, so the remembered day compares equal across them.
 */
export function dayText(instant: Instant): string {
  return new Date(toMs(instant)).toDateString();
}
