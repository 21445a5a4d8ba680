import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  NEARLY_FULL_DESCRIPTION,
  NEARLY_FULL_TITLE,
  SAVE_FAILED_DESCRIPTION,
  SAVE_FAILED_TITLE,
  SET_ASIDE_DESCRIPTION,
  SET_ASIDE_TITLE,
  TaskStore,
} from './taskStore';
import { STORAGE_QUOTA_BYTES } from './usage';
import { MemorySetAside, SET_ASIDE_PLACE } from './setAside';
import { MemoryStorage } from './memoryStorage';
import { getNotificationState } from './notifications';
import { resetNotificationQueue } from './testSupport';
import { serializeList } from './persistence';
import { dayText } from './time';
import { at, block, QuotaStorage, task } from './testFixtures';

const clock = { now: () => Date.now() };

/** A storage that refuses writes of the keys named in `full` like a full disk, and beyond its quota. */
class RefusingStorage extends QuotaStorage {
  full = new Set<string>();
  override setItem(key: string, value: string): void {
    if (this.full.has(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    super.setItem(key, value);
  }
}

function setup(items: Record<string, string> = {}, storage = new RefusingStorage(Infinity), aside = new MemorySetAside()) {
  for (const [k, v] of Object.entries(items)) storage.setItem(k, v);
  const notify = vi.fn();
  const log = { error: vi.fn(), warn: vi.fn() };
  let n = 0;
  const store = new TaskStore(storage, clock, { notify, console: log, newId: () => `id-${++n}`, setAside: aside });
  const setSpy = vi.spyOn(storage, 'setItem');
  return { storage, store, notify, log, setSpy, aside, ops: store.operations };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(2026, 12, 14, 10));
  resetNotificationQueue();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('creation', () => {
  it('writes the three lists as empty arrays and today as "lastCheckDay" on a first start', () => {
    const { storage, store, setSpy } = setup();
    expect(setSpy).not.toHaveBeenCalled(); // loading only reads
    store.start();
    expect(storage.entries()).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]', lastCheckDay: 'Mon Dec 14 2026' });
    expect(store.getSnapshot().rememberedDay).toBe('Mon Dec 14 2026');
  });

});

describe('stored data that cannot be read', () => {
  const savedAt = new Date(at(2026, 12, 14, 10)).toISOString();
  const goodTask = JSON.stringify(task('a'));
  it.each([
    ['an object of two tasks', 'brainDumpTasks', `{"0":${goodTask},"1":${goodTask}}`, 'not a list', '[]'],
    ['a goal list encoded twice', 'goalTasks', JSON.stringify(`[${goodTask}]`), 'not a list', '[]'],
    ['JSON behind a byte-order mark', 'brainDumpTasks', `\uFEFF[${goodTask}]`, 'not valid JSON', '[]'],
    ['cut-off JSON', 'scheduledTasks', '[{"startTimeMs":', 'not valid JSON', '[]'],
    ['a list with unusable elements', 'brainDumpTasks', `[${goodTask},null,{"id":"b"}]`, 'unreadable elements', `[${goodTask}]`],
  ] as const)('%s: kept aside first, then the list is written back, and the user is told once', async (_name, key, raw, reason, after) => {
    const { storage, store, notify, log, aside } = setup({ goalTasks: '[]', [key]: raw });
    store.start();
    // Nothing is overwritten before the copy is kept.
    expect(storage.getItem(key)).toBe(raw);
    expect(notify).not.toHaveBeenCalled();
    await store.whenSetAside();
    const value = reason === 'unreadable elements' ? '[null,{"id":"b"}]' : raw;
    expect(aside.entries).toEqual([{ key, savedAt, reason, value }]);
    expect(storage.getItem(key)).toBe(after);
    expect(notify.mock.calls).toEqual([[SET_ASIDE_TITLE, SET_ASIDE_DESCRIPTION, 'destructive']]);
    expect(log.error).toHaveBeenCalledWith(expect.stringMatching(`^Stored "${key}" .*set aside in:$`), SET_ASIDE_PLACE, ...(reason === 'unreadable elements' ? [2] : []));
    // No copy goes into local storage.
    expect(Object.keys(storage.entries()).filter((k) => k.includes('unreadable'))).toEqual([]);
  });

  it('raises one notification for unreadable data in several lists, and writes the readable lists at once', async () => {
    const { storage, store, notify, aside } = setup({ brainDumpTasks: 'oops', goalTasks: '{}', scheduledTasks: '[]' });
    store.start();
    expect(storage.getItem('scheduledTasks')).toBe('[]');
    expect(storage.getItem('lastCheckDay')).toBe('Mon Dec 14 2026');
    await store.whenSetAside();
    expect(aside.entries.map((e) => e.key)).toEqual(['brainDumpTasks', 'goalTasks']);
    expect([storage.getItem('brainDumpTasks'), storage.getItem('goalTasks')]).toEqual(['[]', '[]']);
    expect(notify).toHaveBeenCalledTimes(1);
  });

  it('writes the latest list once the copy is kept, changes made meanwhile included', async () => {
    const { storage, store, ops, notify } = setup({ brainDumpTasks: 'oops' });
    store.start();
    ops.addBrainDumpTask('new');
    expect(storage.getItem('brainDumpTasks')).toBe('oops');
    expect(notify).not.toHaveBeenCalledWith(SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive');
    await store.whenSetAside();
    expect(JSON.parse(storage.getItem('brainDumpTasks')!).map((t: { content: string }) => t.content)).toEqual(['new']);
  });

  it('keeps each different failure once across starts', async () => {
    const storage = new RefusingStorage(Infinity);
    const aside = new MemorySetAside();
    for (const raw of ['first', 'second', 'second']) {
      storage.setItem('goalTasks', raw);
      const { store } = setup({}, storage, aside);
      store.start();
      await store.whenSetAside();
      store.stop();
    }
    expect(aside.entries.map((e) => e.value)).toEqual(['first', 'second']);
  });

  it('leaves the stored list as it is while the copy cannot be kept, and keeps trying with later writes', async () => {
    const aside = new MemorySetAside();
    aside.failing = true;
    const { storage, store, ops, notify, log } = setup({ scheduledTasks: '[null]', brainDumpTasks: '[]' }, undefined, aside);
    store.start();
    await store.whenSetAside();
    expect(storage.getItem('scheduledTasks')).toBe('[null]');
    expect(log.error).toHaveBeenCalledWith(expect.stringContaining('Could not set aside'), expect.any(DOMException));
    expect(notify.mock.calls).toEqual([[SET_ASIDE_TITLE, SET_ASIDE_DESCRIPTION, 'destructive']]);
    ops.addBrainDumpTask('x');
    await store.whenSetAside();
    expect(storage.getItem('brainDumpTasks')).toContain('"x"');
    expect(storage.getItem('scheduledTasks')).toBe('[null]');
    expect(notify).toHaveBeenLastCalledWith(SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive');
    aside.failing = false;
    ops.addBrainDumpTask('y');
    await store.whenSetAside();
    expect(aside.entries.map((e) => e.value)).toEqual(['[null]']);
    expect(storage.getItem('scheduledTasks')).toBe('[]');
  });

  it('repairs a list too large to be copied beside itself within the quota', async () => {
    // 2.7 M characters of unreadable text fill more than half of the 5 MiB.
    const storage = new RefusingStorage();
    const huge = `[${'x'.repeat(2_700_000)}`;
    const { store, ops, notify, aside } = setup({ scheduledTasks: huge, brainDumpTasks: '[]' }, storage);
    store.start();
    await store.whenSetAside();
    expect(aside.entries[0].value).toBe(huge);
    expect(storage.getItem('scheduledTasks')).toBe('[]');
    ops.addBrainDumpTask('still saved');
    expect(storage.getItem('brainDumpTasks')).toContain('still saved');
    expect(notify).not.toHaveBeenCalledWith(SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive');
  });

  it('moves copies an earlier version kept in local storage, freeing their room, without a notification', async () => {
    const kept = JSON.stringify([{ savedAt: 'then', reason: 'not valid JSON', value: 'old' }]);
    const { storage, store, notify, aside } = setup({ 'goalTasks.unreadable': kept, goalTasks: '[]' });
    store.start();
    await store.whenSetAside();
    expect(aside.entries).toEqual([{ key: 'goalTasks', savedAt: 'then', reason: 'not valid JSON', value: 'old' }]);
    expect(storage.getItem('goalTasks.unreadable')).toBeNull();
    expect(notify).not.toHaveBeenCalled();
  });

  it('leaves a copy of an earlier version in local storage while it cannot be moved', async () => {
    const aside = new MemorySetAside();
    aside.failing = true;
    const { storage, store, notify } = setup({ 'goalTasks.unreadable': 'old' }, undefined, aside);
    store.start();
    await store.whenSetAside();
    expect(storage.getItem('goalTasks.unreadable')).toBe('old');
    expect(storage.getItem('goalTasks')).toBe('[]');
    expect(notify).not.toHaveBeenCalled();
  });
});

describe('storage nearly full', () => {
  const nearlyFull = [NEARLY_FULL_TITLE, NEARLY_FULL_DESCRIPTION, 'destructive'];
  const saveFailed = [SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive'];
  const MiB = 1024 * 1024;
  /** A stored task list of about `bytes` bytes of Latin-1 text. */
  const listOf = (bytes: number) => serializeList([task('big', { content: 'x'.repeat(bytes - 60) })]);
  const warnings = (notify: ReturnType<typeof vi.fn>) => notify.mock.calls.filter((c) => c[0] === NEARLY_FULL_TITLE).length;

  it.each([
    ['well below 80 %', { brainDumpTasks: listOf(3 * MiB) }, 0],
    ['past 80 % in one list', { brainDumpTasks: listOf(4.1 * MiB) }, 1],
    ['past 80 % over several keys, a foreign one included', { brainDumpTasks: listOf(2 * MiB), goalTasks: listOf(1.5 * MiB), notes: 'n'.repeat(0.6 * MiB) }, 1],
    ['at 42 % as Latin-1 but past 80 % once one emoji doubles the list', { brainDumpTasks: listOf(2.2 * MiB).replace('xx', '🎉') }, 1],
  ])('at start, %s: %i warning', (_name, items, count) => {
    const { store, notify } = setup(items, new RefusingStorage());
    store.start();
    expect(warnings(notify)).toBe(count);
  });

  it('warns once, after the change that first passes 80 %, and not for later changes in the session', () => {
    const { store, ops, notify } = setup({ goalTasks: listOf(3.9 * MiB) }, new RefusingStorage());
    store.start();
    ops.addBrainDumpTask('small');
    expect(warnings(notify)).toBe(0);
    ops.addBrainDumpTask('y'.repeat(0.2 * MiB));
    expect(notify.mock.calls.at(-1)).toEqual(nearlyFull);
    ops.addBrainDumpTask('more');
    ops.removeTask('id-2');
    ops.addBrainDumpTask('z'.repeat(0.2 * MiB));
    expect(warnings(notify)).toBe(1);
  });

  it('counts a list as two bytes a character once a character beyond Latin-1 enters it', () => {
    const { store, ops, notify } = setup({ brainDumpTasks: listOf(2.2 * MiB) }, new RefusingStorage());
    store.start();
    expect(warnings(notify)).toBe(0);
    ops.addBrainDumpTask('Call “Mum”');
    expect(notify.mock.calls.at(-1)).toEqual(nearlyFull);
  });

  it('says only that the change was not saved when a write is refused', () => {
    const { store, ops, notify } = setup({ goalTasks: listOf(3.95 * MiB) }, new RefusingStorage());
    store.start();
    notify.mockClear();
    ops.addBrainDumpTask('w'.repeat(1.5 * MiB));
    expect(notify.mock.calls).toEqual([saveFailed]);
    // Deleting the unsaved task makes the room again; the warning comes with
    // the first saved change that passes 80 %.
    ops.removeTask('id-1');
    expect(warnings(notify)).toBe(0);
    ops.addBrainDumpTask('w'.repeat(0.1 * MiB));
    expect(notify.mock.calls.at(-1)).toEqual(nearlyFull);
  });

  it('waits for unreadable data to be kept before judging, since its list is about to shrink', async () => {
    const { store, notify } = setup({ scheduledTasks: `[${'x'.repeat(4.5 * MiB)}` }, new RefusingStorage());
    store.start();
    await store.whenSetAside();
    expect(notify.mock.calls).toEqual([[SET_ASIDE_TITLE, SET_ASIDE_DESCRIPTION, 'destructive']]);
  });

  it('keeps up with copies of an earlier version being moved out of local storage', async () => {
    const { storage, store, notify } = setup({ 'goalTasks.unreadable': 'o'.repeat(4.5 * MiB) }, new RefusingStorage());
    store.start();
    await store.whenSetAside();
    expect(storage.usage()).toBeLessThan(STORAGE_QUOTA_BYTES * 0.8);
    expect(warnings(notify)).toBe(0);
  });
});

describe('operations', () => {
  it('each act on the state left by the one before, within one event', () => {
    const { storage, store, ops } = setup();
    store.start();
    ops.addBrainDumpTask('one');
    ops.addBrainDumpTask('two');
    ops.scheduleTask('id-1', at(2026, 12, 14, 9), at(2026, 12, 14, 9, 30));
    ops.scheduleTask('id-2', at(2026, 12, 14, 11), at(2026, 12, 14, 11, 30));
    ops.toggleBrainDumpCompletion('id-1');
    expect(store.getSnapshot().brainDumpTasks.map((t) => [t.content, t.completed])).toEqual([['one', true], ['two', undefined]]);
    expect(store.getSnapshot().scheduledTasks.map((b) => b.task.completed)).toEqual([true, undefined]);
    expect(ops.getTaskById('id-2')?.content).toBe('two');
    expect(storage.getItem('brainDumpTasks')).toBe(serializeList(store.getSnapshot().brainDumpTasks));
    expect(storage.getItem('scheduledTasks')).toBe(serializeList(store.getSnapshot().scheduledTasks));
  });

  it('writes only the lists an operation changed, at once', () => {
    const { store, ops, setSpy } = setup();
    store.start();
    ops.addGoalTask('g');
    setSpy.mockClear();
    ops.addBrainDumpTask('t');
    ops.removeTask('id-2');
    ops.removeTask('none');
    expect(setSpy.mock.calls.map((c) => c[0])).toEqual(['brainDumpTasks', 'brainDumpTasks']);
  });

  it('raises confirmations at once, except the duration change, 100 ms later', () => {
    const { store, ops, notify } = setup();
    store.start();
    ops.addBrainDumpTask('t');
    ops.scheduleTask('id-1', at(2026, 12, 14, 9), at(2026, 12, 14, 9, 30));
    const [b] = store.getSnapshot().scheduledTasks;
    notify.mockClear();
    ops.expandTaskDuration(b.instanceId, at(2026, 12, 14, 10));
    ops.moveScheduledTask(b.instanceId, at(2026, 12, 14, 12));
    expect(notify.mock.calls).toEqual([['Task moved', 'Task has been moved to the new time slot', 'default']]);
    vi.advanceTimersByTime(99);
    expect(notify).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(notify).toHaveBeenLastCalledWith('Task updated', 'Task duration has been updated', 'default');
    // A refused change raises nothing, now or later.
    ops.expandTaskDuration(b.instanceId, at(2026, 12, 14, 11));
    vi.advanceTimersByTime(1000);
    expect(notify).toHaveBeenCalledTimes(2);
  });

  it('uses the process-wide queue by default', () => {
    const store = new TaskStore(new MemoryStorage(), clock, { console: { error: vi.fn(), warn: vi.fn() } });
    store.start();
    store.operations.clearAllTasks();
    store.operations.addBrainDumpTask('x');
    store.operations.convertBrainDumpToGoal(store.getSnapshot().brainDumpTasks[0].id);
    expect(getNotificationState().notifications).toEqual([expect.objectContaining({ id: '2', title: 'Task converted to goal' })]);
    store.stop();
  });

  it('writes console reports through the console', () => {
    const { store, ops, log, notify } = setup();
    store.start();
    ops.unscheduleTask('gone');
    ops.scheduleTask('gone', 0, 1);
    expect(log.error.mock.calls).toEqual([
      ['Time block not found for instance:', 'gone'],
      ['Task not found:', 'gone'],
    ]);
    expect(notify).not.toHaveBeenCalled();
  });
});

describe('a write the storage refuses', () => {
  it('keeps the change in memory, says once that it was not saved, and saves it with the next write', () => {
    const { storage, store, ops, notify, log } = setup();
    store.start();
    ops.addGoalTask('g');
    storage.full.add('goalTasks');
    storage.full.add('brainDumpTasks');
    notify.mockClear();
    ops.removeTask('id-1'); // changes goalTasks only
    expect(store.getSnapshot().goalTasks).toEqual([]);
    expect(notify.mock.calls).toEqual([[SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive']]);
    expect(log.error).toHaveBeenCalledWith('Could not save "goalTasks":', expect.any(DOMException));
    expect(storage.getItem('goalTasks')).toContain('"g"');
    storage.full.clear();
    notify.mockClear();
    ops.addBrainDumpTask('t');
    expect(storage.getItem('goalTasks')).toBe('[]');
    expect(storage.getItem('brainDumpTasks')).toContain('"t"');
    expect(notify).not.toHaveBeenCalled();
  });

  it('does not confirm a duration change that could not be saved', () => {
    const { storage, store, ops, notify } = setup({ brainDumpTasks: JSON.stringify([task('a')]) });
    store.start();
    ops.scheduleTask('a', at(2026, 12, 14, 9), at(2026, 12, 14, 9, 30));
    storage.full.add('scheduledTasks');
    notify.mockClear();
    ops.expandTaskDuration(store.getSnapshot().scheduledTasks[0].instanceId, at(2026, 12, 14, 10));
    vi.advanceTimersByTime(500);
    expect(notify.mock.calls).toEqual([[SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive']]);
  });
});

describe('day-change check', () => {
  const done = task('done', { completed: true });
  const open = task('open');
  const items = (lastCheckDay?: string) => ({
    brainDumpTasks: serializeList([done, open]),
    goalTasks: serializeList([task('g1', { isGoal: true, completed: true }), task('g2', { isGoal: true, completed: false })]),
    scheduledTasks: serializeList([
      block(done, at(2026, 12, 20, 9), 30, 1), // a completed block of a future day
      block(open, at(2026, 12, 1, 9), 30, 2), // yesterday's and older blocks of open tasks stay
      block(open, at(2026, 12, 13, 9), 30, 3),
      { ...block(open, at(2026, 12, 14, 9), 30, 4), task: { ...block(open, at(2026, 12, 14, 9), 30, 4).task, completed: true } },
    ]),
    ...(lastCheckDay === undefined ? {} : { lastCheckDay }),
  });

  it('rolls over at once on a start after the stored day: completed work goes, the day is stored', () => {
    const { storage, store, setSpy } = setup(items('Sun Dec 13 2026'));
    store.start();
    const s = store.getSnapshot();
    expect(s.brainDumpTasks.map((t) => t.id)).toEqual(['open']);
    expect(s.goalTasks.map((t) => t.id)).toEqual(['g2']);
    expect(s.scheduledTasks.map((b) => b.instanceId)).toEqual(['open-2', 'open-3']);
    expect(storage.getItem('lastCheckDay')).toBe('Mon Dec 14 2026');
    expect(setSpy.mock.calls.map((c) => c[0])).toEqual([
      'brainDumpTasks', 'goalTasks', 'scheduledTasks', // creation
      'lastCheckDay', 'brainDumpTasks', 'goalTasks', 'scheduledTasks', // rollover
    ]);
    expect(storage.getItem('scheduledTasks')).toBe(serializeList(s.scheduledTasks));
  });

  it.each([
    ['"lastCheckDay" is absent', undefined],
    ['"lastCheckDay" is empty', ''],
    ['"lastCheckDay" is today', 'Mon Dec 14 2026'],
  ])('does not roll over on a start when %s, and stores today', (_name, day) => {
    const { storage, store, setSpy } = setup(items(day));
    store.start();
    expect(store.getSnapshot().brainDumpTasks).toHaveLength(2);
    expect(storage.getItem('lastCheckDay')).toBe('Mon Dec 14 2026');
    expect(setSpy.mock.calls.filter((c) => c[0] === 'lastCheckDay')).toHaveLength(day ? 0 : 1);
  });

  it('clears finished work on the next morning for a user who quit the evening before', () => {
    vi.setSystemTime(at(2026, 12, 14, 18));
    const { storage, store } = setup(items());
    store.start();
    store.stop(); // quit
    vi.setSystemTime(at(2026, 12, 15, 8));
    const next = setup({}, storage);
    next.store.start();
    expect(next.store.getSnapshot().brainDumpTasks.map((t) => t.id)).toEqual(['open']);
    expect(storage.getItem('lastCheckDay')).toBe('Tue Dec 15 2026');
    next.store.stop();
  });

  it('rolls over within 60 s of midnight while open, then compares against the stored day', () => {
    vi.setSystemTime(at(2026, 12, 14, 23, 59).getTime() + 30_000);
    const { storage, store } = setup(items());
    store.start();
    vi.advanceTimersByTime(59_999);
    expect(store.getSnapshot().brainDumpTasks).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot().brainDumpTasks).toHaveLength(1);
    expect(storage.getItem('lastCheckDay')).toBe('Tue Dec 15 2026');
    store.stop();
    const later = setup({}, storage);
    later.store.start();
    expect(later.store.getSnapshot().rememberedDay).toBe('Tue Dec 15 2026');
  });

  it('rolls over when the clock is set back by a day', () => {
    const { storage, store } = setup(items('Mon Dec 14 2026'));
    store.start();
    vi.setSystemTime(at(2026, 12, 13, 10));
    vi.advanceTimersByTime(60_000);
    expect(storage.getItem('lastCheckDay')).toBe('Sun Dec 13 2026');
    expect(store.getSnapshot().brainDumpTasks.map((t) => t.id)).toEqual(['open']);
  });

  it('starts the 60 s period anew after a rollover', () => {
    const { storage, store, ops } = setup(items('Mon Dec 14 2026'));
    store.start(); // period phase: checks at +60 s, +120 s, ...
    vi.advanceTimersByTime(30_000);
    vi.setSystemTime(at(2026, 12, 15, 10));
    store.checkDay(); // rollover at +30 s
    ops.toggleBrainDumpCompletion('open');
    vi.setSystemTime(at(2026, 12, 16, 10));
    vi.advanceTimersByTime(30_000); // +60 s of the old phase: no check any more
    expect(store.getSnapshot().brainDumpTasks).toHaveLength(1);
    vi.advanceTimersByTime(30_000); // +90 s: 60 s after the rollover
    expect(store.getSnapshot().brainDumpTasks).toHaveLength(0);
    expect(storage.getItem('lastCheckDay')).toBe('Wed Dec 16 2026');
  });

  it('leaves the remembered day alone when all tasks are cleared', () => {
    const { storage, store, ops } = setup(items('Mon Dec 14 2026'));
    store.start();
    ops.clearAllTasks();
    expect(storage.getItem('lastCheckDay')).toBe('Mon Dec 14 2026');
    expect(storage.entries()).toMatchObject({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' });
  });

  // Nights on which the clocks change in the zones the tests run under.
  it.each([
    ['Berlin spring forward', at(2026, 3, 28, 22)],
    ['Berlin fall back', at(2026, 10, 24, 22)],
    ['Santiago fall back at midnight', at(2026, 4, 4, 22)],
    ['Santiago spring forward at midnight', at(2026, 9, 5, 22)],
    ['an ordinary night', at(2026, 12, 14, 22)],
  ])('rolls over exactly once, when the local date changes, across the %s night', (_name, evening) => {
    vi.setSystemTime(evening);
    const { storage, store, ops } = setup();
    store.start();
    ops.addBrainDumpTask('t');
    ops.toggleBrainDumpCompletion('id-1');
    const days: string[] = [];
    let lastDate = new Date().toDateString();
    // Four hours, one check a minute: the day text must change exactly when
    // the local date does (toDateString is the independent reference).
    for (let minute = 0; minute < 240; minute++) {
      vi.advanceTimersByTime(60_000);
      const date = new Date().toDateString();
      if (date !== lastDate) {
        expect(storage.getItem('lastCheckDay')).toBe(date);
        expect(store.getSnapshot().brainDumpTasks).toEqual([]);
        days.push(date);
        lastDate = date;
      } else if (days.length === 0) {
        expect(store.getSnapshot().brainDumpTasks).toHaveLength(1);
      }
    }
    const nextDay = new Date(evening);
    nextDay.setDate(nextDay.getDate() + 1);
    expect(days).toEqual([dayText(nextDay)]);
  });

  it('stops its timers when stopped', () => {
    const { store, ops } = setup({ brainDumpTasks: serializeList([task('a')]) });
    store.start();
    ops.scheduleTask('a', at(2026, 12, 14, 9), at(2026, 12, 14, 9, 30));
    ops.expandTaskDuration(store.getSnapshot().scheduledTasks[0].instanceId, at(2026, 12, 14, 10));
    expect(vi.getTimerCount()).toBe(2);
    store.stop();
    expect(vi.getTimerCount()).toBe(0);
    store.start();
    expect(vi.getTimerCount()).toBe(1);
    store.stop();
  });
});

describe('undo and redo', () => {
  const seeded = () =>
    setup({
      brainDumpTasks: serializeList([task('a'), task('b')]),
      scheduledTasks: serializeList([block(task('a'), at(2026, 12, 14, 9)), block(task('b'), at(2026, 12, 14, 11))]),
    });

  it('brings back a deleted scheduled task exactly as stored, and takes it away again on redo', () => {
    const { storage, store, ops, notify } = seeded();
    store.start();
    const before = storage.entries();
    ops.removeTask('a');
    const after = storage.entries();
    notify.mockClear();
    ops.undo();
    expect(storage.entries()).toEqual(before);
    expect(notify.mock.calls).toEqual([['Undo', 'Undone: Delete task', 'default']]);
    notify.mockClear();
    ops.redo();
    expect(storage.entries()).toEqual(after);
    expect(notify.mock.calls).toEqual([['Redo', 'Redone: Delete task', 'default']]);
  });

  it.each([
    ['Complete task', (o: ReturnType<typeof setup>['ops']) => o.toggleBrainDumpCompletion('a')],
    ['Uncomplete task', (o: ReturnType<typeof setup>['ops']) => (o.toggleBrainDumpCompletion('a'), o.toggleBrainDumpCompletion('a'))],
    ['Clear All', (o: ReturnType<typeof setup>['ops']) => o.clearAllTasks()],
    ['Resize block', (o: ReturnType<typeof setup>['ops']) => o.expandTaskDuration('a-1', at(2026, 12, 14, 11))],
  ])('names the change it undid: %s', (label, change) => {
    const { store, ops, notify } = seeded();
    store.start();
    change(ops);
    notify.mockClear();
    ops.undo();
    // A duration confirmation still pending is dropped, so the undo stays the one notification.
    vi.advanceTimersByTime(500);
    expect(notify.mock.calls).toEqual([['Undo', `Undone: ${label}`, 'default']]);
  });

  it('hands back the days whose blocks an undo or redo moved, and none when there is nothing to take back', () => {
    const { store, ops } = seeded();
    store.start();
    expect(ops.undo()).toEqual([]);
    ops.moveScheduledTask('b-1', at(2026, 12, 16, 10));
    expect(ops.undo().map((d) => d.toDateString())).toEqual(['Mon Dec 14 2026']);
    expect(ops.redo().map((d) => d.toDateString())).toEqual(['Wed Dec 16 2026']);
    expect(ops.redo()).toEqual([]);
  });

  it('skips operations that changed nothing and does nothing with nothing to undo', () => {
    const { storage, store, ops, notify } = seeded();
    store.start();
    const before = storage.entries();
    ops.addBrainDumpTask('c');
    ops.unscheduleTask('missing');
    ops.removeTask('missing');
    ops.undo(); // takes back the added task, the only change
    expect(storage.entries()).toEqual(before);
    notify.mockClear();
    ops.undo();
    ops.redo();
    ops.redo();
    expect(notify.mock.calls).toEqual([['Redo', 'Redone: Add task', 'default']]);
  });

  it('forgets every change at a rollover', () => {
    const { storage, store, ops, notify } = seeded();
    store.start();
    ops.removeTask('b');
    ops.undo(); // leaves a redo step as well
    ops.toggleBrainDumpCompletion('a');
    ops.undo();
    ops.redo();
    vi.setSystemTime(at(2026, 12, 15));
    store.checkDay();
    const rolled = storage.entries();
    expect(store.getSnapshot().brainDumpTasks.map((t) => t.id)).toEqual(['b']);
    notify.mockClear();
    ops.undo();
    ops.redo();
    expect(storage.entries()).toEqual(rolled);
    expect(notify).not.toHaveBeenCalled();
  });

  it('says when an undo could not be saved, and saves it with the next write', () => {
    const { storage, store, ops, notify } = seeded();
    store.start();
    const before = storage.entries();
    ops.removeTask('a');
    storage.full.add('scheduledTasks');
    notify.mockClear();
    ops.undo();
    expect(notify.mock.calls).toEqual([[SAVE_FAILED_TITLE, SAVE_FAILED_DESCRIPTION, 'destructive']]);
    expect(store.getSnapshot().scheduledTasks).toHaveLength(2);
    storage.full.clear();
    ops.addGoalTask('g');
    expect(storage.getItem('scheduledTasks')).toBe(before.scheduledTasks);
  });
});
