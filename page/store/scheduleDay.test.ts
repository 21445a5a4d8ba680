import { describe, expect, it } from 'vitest';
import { blockCovers, fitInDay, scheduleEndOfDay } from './scheduleDay';

const at = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) => new Date(y, m - 1, d, h, min, s, ms);

describe('scheduleEndOfDay', () => {
  it.each([
    at(2026, 3, 29, 1),
    at(2026, 10, 25, 1),
    at(2026, 4, 4, 23),
    at(2026, 4, 5, 12),
    at(2026, 9, 6, 2),
  ])('is 20:00 local time on the day of %s', (instant) => {
    const end = new Date(scheduleEndOfDay(instant));
    expect([end.getFullYear(), end.getMonth(), end.getDate(), end.getHours(), end.getMinutes(), end.getSeconds(), end.getMilliseconds()])
      .toEqual([instant.getFullYear(), instant.getMonth(), instant.getDate(), 20, 0, 0, 0]);
    expect(scheduleEndOfDay(instant.getTime())).toBe(end.getTime());
  });
});

describe('fitInDay', () => {
  const MIN = 60_000;
  const clock = (ms: number) => {
    const d = new Date(ms);
    return [d.getDate(), d.getHours(), d.getMinutes()];
  };
  it.each([
    ['fits well inside the day', at(2026, 3, 10, 9, 15), 30, [10, 9, 15], [10, 9, 45]],
    ['ends exactly at 20:00', at(2026, 3, 10, 19, 30), 30, [10, 19, 30], [10, 20, 0]],
    ['one quarter too late moves back one quarter', at(2026, 3, 10, 19, 45), 30, [10, 19, 30], [10, 20, 0]],
    ['starting at 20:00 ends there', at(2026, 3, 10, 20, 0), 90, [10, 18, 30], [10, 20, 0]],
    ['asked after 20:00 still ends at 20:00 of that day', at(2026, 3, 10, 22, 10), 45, [10, 19, 15], [10, 20, 0]],
    ['keeps the length on the day the clocks go forward', at(2026, 3, 29, 19, 0), 120, [29, 18, 0], [29, 20, 0]],
  ])('%s', (_case, start, minutes, expectedStart, expectedEnd) => {
    const { startMs, endMs } = fitInDay(start, minutes * MIN);
    expect([clock(startMs), clock(endMs), endMs - startMs]).toEqual([expectedStart, expectedEnd, minutes * MIN]);
    expect(fitInDay(start.getTime(), minutes * MIN)).toEqual({ startMs, endMs });
  });
});

describe('blockCovers', () => {
  const tenToHalfPast = { startTimeMs: at(2026, 12, 15, 10).getTime(), endTimeMs: at(2026, 12, 15, 10, 30).getTime() };

  it.each([
    ['just before the start', at(2026, 12, 15, 9, 59, 59, 999), false],
    ['at the start (inclusive)', at(2026, 12, 15, 10), true],
    ['in the last millisecond', at(2026, 12, 15, 10, 29, 59, 999), true],
    ['at the end (exclusive)', at(2026, 12, 15, 10, 30), false],
    ['the same time on the day before', at(2026, 12, 14, 10, 10), false],
  ])('%s', (_case, instant, covered) => {
    expect(blockCovers(tenToHalfPast, instant.getTime())).toBe(covered);
  });
});
