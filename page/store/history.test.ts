import { describe, expect, it } from 'vitest';
import * as ops from './operations';
import { EMPTY_HISTORY, HISTORY_LIMIT, record, redo, undo, type History } from './history';
import { serializeList } from './persistence';
import { LIST_KEYS, type Outcome, type StoreState } from './state';
import { at, block, context, notes, storeState, task, writes } from './testFixtures';

const A = task('a');
const B = task('b', { completed: true });
const C = task('c');
const G = task('g', { isGoal: true });
const blockA = block(A, at(2026, 12, 14, 9), 30, 1);
const blockPast = block(A, at(2026, 12, 10, 9), 60, 2);
const blockB = block(B, at(2026, 12, 14, 11), 60, 3);
const base = storeState({ brainDumpTasks: [A, B, C], goalTasks: [G], scheduledTasks: [blockA, blockB, blockPast] });

/** What storage holds for the three lists. */
const stored = (s: StoreState) => Object.fromEntries(LIST_KEYS.map((key) => [key, serializeList(s[key])]));

const ctx = context();
const cases: [string, (s: StoreState) => Outcome][] = [
  ['add a task', (s) => ops.addBrainDumpTask(s, ctx, 'New\nline')],
  ['add a goal', (s) => ops.addGoalTask(s, ctx, 'Goal')],
  ['edit a scheduled task', (s) => ops.updateTask(s, ctx, 'a', 'Renamed')],
  ['complete a task with blocks', (s) => ops.toggleBrainDumpCompletion(s, ctx, 'a')],
  ['uncomplete a completed task', (s) => ops.toggleBrainDumpCompletion(s, ctx, 'b')],
  ['complete a goal', (s) => ops.toggleGoalCompletion(s, ctx, 'g')],
  ['delete a task scheduled on two days', (s) => ops.removeTask(s, ctx, 'a')],
  ['reorder the list', (s) => ops.reorderBrainDumpTasks(s, ctx, 'a', 'c')],
  ['schedule a task', (s) => ops.scheduleTask(s, ctx, 'c', at(2026, 12, 14, 14), at(2026, 12, 14, 14, 30))],
  ['move a block', (s) => ops.moveScheduledTask(s, ctx, 'a-1', at(2026, 12, 14, 19, 45))],
  ['resize a block', (s) => ops.expandTaskDuration(s, ctx, 'b-3', at(2026, 12, 14, 13))],
  ['unschedule the middle block', (s) => ops.unscheduleTask(s, ctx, 'b-3')],
  ['convert a task to a goal', (s) => ops.convertBrainDumpToGoal(s, ctx, 'c')],
  ['clear all', (s) => ops.clearAllTasks(s)],
];

describe('undo and redo of each change', () => {
  it.each(cases)('%s: undo restores the stored text exactly, redo brings the change back', (name, run) => {
    const before = base;
    const done = run(before).state;
    expect(stored(done)).not.toEqual(stored(before));
    const history = record(EMPTY_HISTORY, name, before, done);

    const undone = undo(done, history)!;
    expect(stored(undone.outcome.state)).toEqual(stored(before));
    // The very records come back, so ids, instance ids and instants cannot differ.
    for (const key of LIST_KEYS) expect(undone.outcome.state[key]).toBe(before[key]);
    // Only the lists the change touched are saved.
    const changedKeys = LIST_KEYS.filter((key) => done[key] !== before[key]);
    expect(writes(undone.outcome)).toEqual(changedKeys);
    expect(notes(undone.outcome)).toEqual([['Undo', `Undone: ${name}`, 'default']]);
    expect(undone.history).toEqual({ past: [], future: history.past });

    const redone = redo(undone.outcome.state, undone.history)!;
    expect(stored(redone.outcome.state)).toEqual(stored(done));
    expect(writes(redone.outcome)).toEqual(changedKeys);
    expect(notes(redone.outcome)).toEqual([['Redo', `Redone: ${name}`, 'default']]);
    expect(redone.history).toEqual(history);
  });

  it('walks several changes back in order and forward again', () => {
    const s0 = base;
    const s1 = ops.removeTask(s0, ctx, 'a').state;
    const s2 = ops.addBrainDumpTask(s1, ctx, 'x').state;
    const s3 = ops.clearAllTasks(s2).state;
    let h = record(EMPTY_HISTORY, 'Delete task', s0, s1);
    h = record(h, 'Add task', s1, s2);
    h = record(h, 'Clear All', s2, s3);
    let state = s3;
    const seen: string[] = [];
    for (const expected of [s2, s1, s0]) {
      const t = undo(state, h)!;
      [state, h] = [t.outcome.state, t.history];
      seen.push(notes(t.outcome)[0][1] as string);
      expect(stored(state)).toEqual(stored(expected));
    }
    expect(undo(state, h)).toBeNull();
    for (const expected of [s1, s2, s3]) {
      const t = redo(state, h)!;
      [state, h] = [t.outcome.state, t.history];
      seen.push(notes(t.outcome)[0][1] as string);
      expect(stored(state)).toEqual(stored(expected));
    }
    expect(redo(state, h)).toBeNull();
    expect(seen).toEqual([
      'Undone: Clear All', 'Undone: Add task', 'Undone: Delete task',
      'Redone: Delete task', 'Redone: Add task', 'Redone: Clear All',
    ]);
  });

  it('keeps the remembered day as it is now', () => {
    const done = ops.removeTask(base, ctx, 'a').state;
    const later = { ...done, rememberedDay: 'Tue Dec 15 2026' };
    const t = undo(later, record(EMPTY_HISTORY, 'Delete task', base, done))!;
    expect(t.outcome.state.rememberedDay).toBe('Tue Dec 15 2026');
    expect(writes(t.outcome)).not.toContain('lastCheckDay');
  });
});

// The days an undo or redo names so that the view can bring them into sight:
// those on which blocks came, went or changed times, never those of a block
// whose task alone changed. Blocks lie on 14 December (a-1, b-3) and 10 December (a-2).
describe('the days a travel names', () => {
  const day = (d: number) => [2026, 12, d];
  const daysOf = (t: { days: Date[] }) => t.days.map((x) => [x.getFullYear(), x.getMonth() + 1, x.getDate(), x.getHours(), x.getMinutes()]);
  const rows: [string, (s: StoreState) => Outcome, number[][], number[][]][] = [
    ['add a task', (s) => ops.addBrainDumpTask(s, ctx, 'x'), [], []],
    ['edit a scheduled task', (s) => ops.updateTask(s, ctx, 'a', 'Renamed'), [], []],
    ['complete a task with blocks', (s) => ops.toggleBrainDumpCompletion(s, ctx, 'a'), [], []],
    ['delete a task scheduled on two days', (s) => ops.removeTask(s, ctx, 'a'), [day(14), day(10)], [day(14), day(10)]],
    ['schedule a task on another day', (s) => ops.scheduleTask(s, ctx, 'c', at(2026, 12, 20, 9), at(2026, 12, 20, 9, 30)), [day(20)], [day(20)]],
    ['move a block within its day', (s) => ops.moveScheduledTask(s, ctx, 'a-2', at(2026, 12, 10, 15)), [day(10)], [day(10)]],
    ['move a block to another day', (s) => ops.moveScheduledTask(s, ctx, 'a-2', at(2026, 12, 11, 15)), [day(10)], [day(11)]],
    ['resize a block', (s) => ops.expandTaskDuration(s, ctx, 'a-2', at(2026, 12, 10, 12)), [day(10)], [day(10)]],
    ['unschedule a block', (s) => ops.unscheduleTask(s, ctx, 'a-2'), [day(10)], [day(10)]],
    ['clear all', (s) => ops.clearAllTasks(s), [day(14), day(10)], [day(14), day(10)]],
  ];
  it.each(rows)('%s', (name, run, undoDays, redoDays) => {
    const done = run(base).state;
    const undone = undo(done, record(EMPTY_HISTORY, name, base, done))!;
    // Each day once, as its first instant.
    expect(daysOf(undone)).toEqual(undoDays.map((d) => [...d, 0, 0]));
    const redone = redo(undone.outcome.state, undone.history)!;
    expect(daysOf(redone)).toEqual(redoDays.map((d) => [...d, 0, 0]));
  });
});

describe('record', () => {
  it('ignores a step that changed no list', () => {
    const h: History = record(EMPTY_HISTORY, 'Add task', base, ops.addBrainDumpTask(base, ctx, 'x').state);
    for (const outcome of [ops.unscheduleTask(base, ctx, 'missing'), ops.reorderBrainDumpTasks(base, ctx, 'a', 'a')]) {
      expect(record(h, 'Nothing', base, outcome.state)).toBe(h);
    }
  });

  it('clears the redo steps when a new change is made', () => {
    const s1 = ops.removeTask(base, ctx, 'a').state;
    const undone = undo(s1, record(EMPTY_HISTORY, 'Delete task', base, s1))!;
    expect(undone.history.future).toHaveLength(1);
    const s2 = ops.addBrainDumpTask(undone.outcome.state, ctx, 'x').state;
    const h = record(undone.history, 'Add task', undone.outcome.state, s2);
    expect(h.future).toEqual([]);
    expect(redo(s2, h)).toBeNull();
  });

  it(`keeps the last ${HISTORY_LIMIT} changes and forgets older ones`, () => {
    let state = storeState();
    let h = EMPTY_HISTORY;
    const states = [state];
    for (let i = 1; i <= HISTORY_LIMIT + 5; i++) {
      const next = ops.addBrainDumpTask(state, ctx, `t${i}`).state;
      h = record(h, `Add task ${i}`, state, next);
      state = next;
      states.push(state);
    }
    expect(h.past).toHaveLength(HISTORY_LIMIT);
    for (let i = 0; i < HISTORY_LIMIT; i++) {
      const t = undo(state, h)!;
      [state, h] = [t.outcome.state, t.history];
    }
    expect(undo(state, h)).toBeNull();
    expect(stored(state)).toEqual(stored(states[5]));
  });
});
