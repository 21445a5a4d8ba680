import { describe, expect, it, vi } from 'vitest';
import { makeTimeBlock, sortTimeBlocksByStart, timeBlocksOnDay } from './timeBlocks';
import { dayText } from './time';
import { newUuid } from './ids';
import type { ScheduledTaskCopy, TimeBlock } from './types';

const copy = (id: string): ScheduledTaskCopy => ({ id, content: id, createdAtMs: 0, duration: 1, instanceId: `${id}-1` });
const at = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const block = (id: string, start: Date, minutes = 30): TimeBlock =>
  makeTimeBlock(copy(id), start, start.getTime() + minutes * 60_000, `${id}-1`);

describe('makeTimeBlock', () => {
  it.each([
    ['epoch milliseconds', 1_781_000_000_000, 1_781_000_900_000],
    ['date-times', new Date(1_781_000_000_000), new Date(1_781_000_900_000)],
  ])('takes instants given as %s', (_name, start, end) => {
    const b = makeTimeBlock(copy('t'), start, end, 't-1');
    expect(b).toEqual({
      startTimeMs: 1_781_000_000_000,
      endTimeMs: 1_781_000_900_000,
      instanceId: 't-1',
      task: copy('t'),
      startTime: new Date(1_781_000_000_000),
      endTime: new Date(1_781_000_900_000),
    });
    expect(Object.keys(b)).toEqual(['startTimeMs', 'endTimeMs', 'instanceId', 'task', 'startTime', 'endTime']);
  });
});

describe('sortTimeBlocksByStart', () => {
  it('orders by start, keeps equal starts in their order and leaves the input alone', () => {
    const a = block('a', at(2026, 3, 1, 10));
    const b = block('b', at(2026, 3, 1, 9));
    const c = block('c', at(2026, 3, 1, 10));
    const d = block('d', at(2026, 2, 28, 19));
    const input = [a, b, c, d];
    expect(sortTimeBlocksByStart(input).map((x) => x.task.id)).toEqual(['d', 'b', 'a', 'c']);
    expect(input.map((x) => x.task.id)).toEqual(['a', 'b', 'c', 'd']);
    expect(sortTimeBlocksByStart([])).toEqual([]);
  });
});

describe('timeBlocksOnDay', () => {
  const blocks = [
    block('late-yesterday', at(2026, 3, 28, 23, 59)),
    block('first', at(2026, 3, 29, 8)),
    block('midday', at(2026, 3, 29, 12)),
    block('last-minute', at(2026, 3, 29, 23, 59)),
    block('next-day', at(2026, 3, 30, 0, 0)),
    block('other-month', at(2026, 4, 29, 9)),
  ];
  it.each([
    ['a date-time in the morning', at(2026, 3, 29, 0, 0)],
    ['a date-time late in the day', at(2026, 3, 29, 23, 30)],
    ['epoch milliseconds', at(2026, 3, 29, 15).getTime()],
  ])('picks the blocks starting on that local date for %s, in their order', (_name, day) => {
    expect(timeBlocksOnDay(blocks, day).map((b) => b.task.id)).toEqual(['first', 'midday', 'last-minute']);
  });
});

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

describe('newUuid', () => {
  const canonicalV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('uses randomUUID where present', () => {
    const source = { randomUUID: () => '0C4F6F9A-1B2C-4D3E-8F40-123456789ABC', getRandomValues: vi.fn() } as unknown as Crypto;
    expect(newUuid(source)).toBe('0c4f6f9a-1b2c-4d3e-8f40-123456789abc');
    expect(source.getRandomValues).not.toHaveBeenCalled();
  });

  it.each([
    ['all bits clear', 0x00, '00000000-0000-4000-8000-000000000000'],
    ['all bits set', 0xff, 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
  ])('builds one from getRandomValues with %s, setting version and variant', (_name, fill, expected) => {
    const source = { getRandomValues: (a: Uint8Array) => a.fill(fill) } as unknown as Crypto;
    expect(newUuid(source)).toBe(expected);
  });

  it('gives distinct canonical version-4 ids from the platform source, never from Math.random', () => {
    const random = vi.spyOn(Math, 'random');
    const fallback = { getRandomValues: (a: Uint8Array) => globalThis.crypto.getRandomValues(a) } as unknown as Crypto;
    const made = [...Array.from({ length: 50 }, () => newUuid()), ...Array.from({ length: 50 }, () => newUuid(fallback))];
    for (const id of made) expect(id).toMatch(canonicalV4);
    expect(new Set(made).size).toBe(made.length);
    expect(random).not.toHaveBeenCalled();
    random.mockRestore();
  });

  it('fails plainly without a strong source', () => {
    expect(() => newUuid({} as Crypto)).toThrow('No cryptographically strong random source');
  });
});
