import { describe, expect, it } from 'vitest';
import { makeTimeBlock, sortTimeBlocksByStart, timeBlocksOnDay } from './timeBlocks';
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
