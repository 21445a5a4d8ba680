import { describe, expect, it } from 'vitest';
import { addCalendarDays, calendarDaysBetween, dayOf, dayToReveal, onSameDay } from './calendarDay';
import { at, wall } from './testFixtures';

// These run in each of the store's zones (UTC, Europe/Berlin with its change
// at 02:00/03:00, America/Santiago whose clocks change at midnight), so every
// day below is an ordinary day in some runs and a 23- or 25-hour day in others.

const ZONE = process.env.TZ ?? 'UTC';
const HOUR = 3_600_000;

/** [y, m, d] of an instant's local date. */
const date = (ms: number | Date) => wall(typeof ms === 'number' ? ms : ms.getTime()).slice(0, 3);

/** Whether `day` is the first instant of its local date: the instant before it lies on the date before. */
const isFirstInstant = (day: Date) => !onSameDay(day.getTime() - 1, day) && onSameDay(day, day.getTime() + 1);

// Days whose length differs from 24 hours in one of the zones, and the length they have in each.
const LENGTHS: { name: string; y: number; m: number; d: number; hours: Record<string, number> }[] = [
  { name: 'an ordinary day', y: 2026, m: 12, d: 14, hours: {} },
  { name: 'Berlin spring forward', y: 2026, m: 3, d: 29, hours: { 'Europe/Berlin': 23 } },
  { name: 'Berlin fall back', y: 2026, m: 10, d: 25, hours: { 'Europe/Berlin': 25 } },
  { name: 'Santiago fall back at midnight', y: 2026, m: 4, d: 4, hours: { 'America/Santiago': 25 } },
  { name: 'Santiago day after fall back', y: 2026, m: 4, d: 5, hours: {} },
  { name: 'Santiago spring forward, starts at 01:00', y: 2026, m: 9, d: 6, hours: { 'America/Santiago': 23 } },
];

describe(`calendar days in ${ZONE}`, () => {
  describe.each(LENGTHS)('$name', ({ y, m, d, hours }) => {
    const day = dayOf(at(y, m, d, 12));

    it('is held as the first instant of its date, whatever time of it is given', () => {
      expect(date(day)).toEqual([y, m, d]);
      expect(isFirstInstant(day)).toBe(true);
      for (const h of [0, 1, 9, 23]) expect(dayOf(at(y, m, d, h, 30)).getTime()).toBe(day.getTime());
      // The last millisecond of the day is still on it.
      const next = addCalendarDays(day, 1);
      expect(dayOf(next.getTime() - 1).getTime()).toBe(day.getTime());
    });

    it('lasts as many hours as the zone gives it, and is one calendar day all the same', () => {
      const next = addCalendarDays(day, 1);
      expect((next.getTime() - day.getTime()) / HOUR).toBe(hours[ZONE] ?? 24);
      expect(calendarDaysBetween(day, next)).toBe(1);
      expect(calendarDaysBetween(next, day)).toBe(-1);
      expect(addCalendarDays(next, -1).getTime()).toBe(day.getTime());
    });
  });

  it.each([
    ['over the end of a month', [2026, 1, 31], 1, [2026, 2, 1]],
    ['back over the start of a month', [2026, 3, 1], -1, [2026, 2, 28]],
    ['into a leap day', [2028, 2, 28], 1, [2028, 2, 29]],
    ['over the end of a year', [2026, 12, 31], 1, [2027, 1, 1]],
    ['back over the start of a year', [2027, 1, 1], -1, [2026, 12, 31]],
    ['a week over a year end', [2026, 12, 28], 7, [2027, 1, 4]],
    ['into Berlin spring forward', [2026, 3, 28], 1, [2026, 3, 29]],
    ['out of Berlin spring forward', [2026, 3, 29], 1, [2026, 3, 30]],
    ['out of Berlin fall back', [2026, 10, 25], 1, [2026, 10, 26]],
    ['into Santiago fall back', [2026, 4, 3], 1, [2026, 4, 4]],
    ['out of Santiago fall back', [2026, 4, 4], 1, [2026, 4, 5]],
    ['into Santiago spring forward', [2026, 9, 5], 1, [2026, 9, 6]],
    ['back out of Santiago spring forward', [2026, 9, 6], -1, [2026, 9, 5]],
    ['across both of the year’s changes', [2026, 1, 1], 364, [2026, 12, 31]],
  ])('steps %s', (_name, [y, m, d], count, to) => {
    for (const h of [0, 12, 23]) {
      const stepped = addCalendarDays(dayOf(at(y, m, d, h)), count);
      expect(date(stepped)).toEqual(to);
      expect(isFirstInstant(stepped)).toBe(true);
    }
    // Stepping from a time of day lands on the same first instant.
    expect(addCalendarDays(at(y, m, d, 23, 30), count).getTime()).toBe(addCalendarDays(dayOf(at(y, m, d)), count).getTime());
    expect(calendarDaysBetween(at(y, m, d, 23, 30), addCalendarDays(at(y, m, d), count))).toBe(count);
  });

  it('steps through every date of two years one day at a time, forward and back', () => {
    let day = dayOf(at(2026, 1, 1));
    const dates: string[] = [];
    for (let i = 0; i < 730; i++) {
      const next = addCalendarDays(day, 1);
      expect(isFirstInstant(next)).toBe(true);
      expect(addCalendarDays(next, -1).getTime()).toBe(day.getTime());
      dates.push(next.toDateString());
      day = next;
    }
    expect(new Set(dates).size).toBe(730);
    expect(date(day)).toEqual([2028, 1, 1]);
  });
});

describe('dayToReveal', () => {
  const d = (day: number) => dayOf(at(2026, 3, day));
  const TODAY = at(2026, 3, 10, 15);
  it.each([
    ['nothing changed: stays', [], 12, null],
    ['a change on the displayed day: stays', [d(12)], 12, null],
    ['a change on the displayed day among others: stays', [d(15), d(12)], 12, null],
    ['a change on one other day: that day', [d(15)], 12, 15],
    ['changes on other days including today: today', [d(15), d(10), d(8)], 12, 10],
    ['changes on other days, today not among them: the earliest', [d(15), d(9), d(20)], 12, 9],
  ])('%s', (_name, changed, displayed, shown) => {
    const result = dayToReveal(changed, at(2026, 3, displayed, 0), TODAY);
    expect(result === null ? null : date(result)).toEqual(shown === null ? null : [2026, 3, shown]);
    if (result) expect(isFirstInstant(result)).toBe(true);
  });
});
