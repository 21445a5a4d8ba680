import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeTimeBlock } from '../store/timeBlocks';
import type { TimeBlock } from '../store/types';
import { BlockStartNotifier, blockStartMessage, delayUntilNextStart, startedBetween, type BlockStartMessage } from './blockStarts';

const at = (h: number, m = 0, s = 0) => new Date(2026, 11, 15, h, m, s).getTime();
const MIN = 60_000;

function block(id: string, start: number, minutes = 30, extra: { content?: string; isGoal?: boolean; completed?: boolean } = {}): TimeBlock {
  const instanceId = `${id}-1`;
  const task = { id, content: extra.content ?? `${id} text`, createdAtMs: 1, isGoal: extra.isGoal, completed: extra.completed };
  return makeTimeBlock({ ...task, duration: 1, instanceId }, start, start + minutes * MIN, instanceId);
}

describe('blockStartMessage', () => {
  it.each([
    ['the first line as title, the range as the schedule writes it', block('a', at(9), 30, { content: 'Write\nreport' }), 'Write', '9 - 9:30AM'],
    ['a goal the same way, across noon', block('g', at(11, 45), 30, { content: 'Ship', isGoal: true }), 'Ship', '11:45AM - 12:15PM'],
  ])('%s', (_name, b, title, body) => {
    expect(blockStartMessage(b)).toEqual({ tag: b.instanceId, title, body });
  });
});

describe('startedBetween', () => {
  const blocks = [block('late', at(10, 30)), block('a', at(10)), block('ended', at(9), 15), block('done', at(10), 30, { completed: true }), block('mid', at(10, 20))];
  it.each([
    ['a start exactly at now counts; one at since does not', at(9, 59, 59), at(10), ['a']],
    ['in the order of their starts, those still running only', at(8), at(10, 35), ['mid', 'late']],
    ['nothing started in the window', at(10), at(10, 19), []],
  ])('%s', (_name, since, now, ids) => {
    expect(startedBetween(blocks, since, now).map((b) => b.task.id)).toEqual(ids);
  });
});

describe('delayUntilNextStart', () => {
  it.each([
    ['waits for the earliest later start', [block('b', at(11)), block('a', at(10, 15))], at(10), 15 * MIN],
    ['skips done tasks and started blocks', [block('a', at(9)), block('d', at(10, 5), 30, { completed: true })], at(10), null],
    ['wakes at midnight at the latest', [block('t', at(9) + 24 * 60 * MIN)], at(23), 60 * MIN],
    ['none at all', [], at(10), null],
  ])('%s', (_name, blocks, now, delay) => {
    expect(delayUntilNextStart(blocks, now)).toBe(delay);
  });
});

describe('BlockStartNotifier', () => {
  let shown: BlockStartMessage[];
  let enabled: boolean;
  let notifier: BlockStartNotifier;

  beforeEach(() => {
    vi.useFakeTimers({ now: at(9, 59, 58) });
    shown = [];
    enabled = true;
    notifier = new BlockStartNotifier({ now: () => Date.now(), show: (m) => shown.push(m), enabled: () => enabled });
  });
  afterEach(() => {
    notifier.stop();
    vi.useRealTimers();
  });

  it('raises one message when a block 2 s ahead starts, from one timer', () => {
    notifier.update([block('a', at(10), 30, { content: 'Deep work' })]);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(1_999);
    expect(shown).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([{ tag: 'a-1', title: 'Deep work', body: '10 - 10:30AM' }]);
    vi.advanceTimersByTime(24 * 60 * MIN);
    expect(shown).toHaveLength(1);
  });

  it('raises nothing for blocks already running when it starts', () => {
    notifier.update([block('a', at(9, 45))]);
    vi.advanceTimersByTime(60 * MIN);
    expect(shown).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('raises one message each for two blocks starting together, and the next one later', () => {
    notifier.update([block('a', at(10)), block('b', at(10)), block('c', at(10, 15))]);
    vi.advanceTimersByTime(2_000);
    expect(shown.map((m) => m.tag)).toEqual(['a-1', 'b-1']);
    vi.advanceTimersByTime(15 * MIN);
    expect(shown.map((m) => m.tag)).toEqual(['a-1', 'b-1', 'c-1']);
  });

  it('stays silent while turned off, and speaks again for later starts once on', () => {
    notifier.update([block('a', at(10)), block('b', at(10, 15))]);
    enabled = false;
    vi.advanceTimersByTime(2_000);
    enabled = true;
    vi.advanceTimersByTime(15 * MIN);
    expect(shown.map((m) => m.tag)).toEqual(['b-1']);
  });

  it('follows a moved block: no message at the old start, none when dropped on the present quarter, one at a later start', () => {
    const a = block('a', at(10));
    notifier.update([a]);
    vi.advanceTimersByTime(1_000);
    notifier.update([block('a', at(10, 30))]);
    vi.advanceTimersByTime(1_000 + 10 * MIN);
    expect(shown).toEqual([]);
    notifier.update([block('a', at(10))]); // now 10:10, the block is put on the running quarter
    vi.advanceTimersByTime(5 * MIN);
    expect(shown).toEqual([]);
    notifier.update([block('a', at(10, 30))]);
    vi.advanceTimersByTime(15 * MIN);
    expect(shown.map((m) => m.body)).toEqual(['10:30 - 11AM']);
  });

  it('raises nothing for a block removed before its start', () => {
    notifier.update([block('a', at(10))]);
    notifier.update([]);
    vi.advanceTimersByTime(10 * MIN);
    expect(shown).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("looks again at midnight and catches the next day's first start", () => {
    vi.setSystemTime(at(23, 59));
    const tomorrow = at(8) + 24 * 60 * MIN;
    notifier.update([block('t', tomorrow)]);
    vi.advanceTimersByTime(MIN);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(tomorrow - Date.now());
    expect(shown.map((m) => m.tag)).toEqual(['t-1']);
  });
});
