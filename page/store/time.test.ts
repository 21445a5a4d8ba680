import { describe, expect, it, vi } from 'vitest';
import { dayText, isValidInstant, toMs } from './time';

const at = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe('dayText', () => {
  it.each([
    [at(2026, 12, 14, 12), 'Mon Dec 14 2026'],
    [at(2026, 1, 1, 0, 30), 'Thu Jan 01 2026'],
    [at(2026, 3, 29, 23, 59), 'Sun Mar 29 2026'],
    [at(2026, 9, 6, 12), 'Sun Sep 06 2026'],
    [at(2030, 7, 4, 7), 'Thu Jul 04 2030'],
  ])('%s gives "%s"', (date, text) => {
    expect(dayText(date)).toBe(text);
    expect(dayText(date.getTime())).toBe(text);
  });

  it('does not depend on the language settings', () => {
    const spy = vi.spyOn(Date.prototype, 'toLocaleDateString').mockReturnValue('Montag, 14. Dezember 2026');
    try {
      expect(dayText(at(2026, 12, 14, 12))).toBe('Mon Dec 14 2026');
    } finally {
      spy.mockRestore();
    }
  });
});

describe('toMs and isValidInstant', () => {
  it('reads a Date and epoch milliseconds alike', () => {
    expect([toMs(new Date(1_781_000_000_000)), toMs(1_781_000_000_000)]).toEqual([1_781_000_000_000, 1_781_000_000_000]);
  });

  it.each([
    ['the epoch', 0, true],
    ['the latest instant a Date holds', 8.64e15, true],
    ['the earliest instant a Date holds', -8.64e15, true],
    ['one millisecond past the latest', 8.64e15 + 1, false],
    ['NaN, as from an invalid Date', Number.NaN, false],
    ['Infinity', Infinity, false],
    ['a numeric text', '1781000000000', false],
    ['null', null, false],
  ])('%s: %s', (_name, value, valid) => {
    expect(isValidInstant(value)).toBe(valid);
  });
});
