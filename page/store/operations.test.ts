import { describe, expect, it } from 'vitest';
import * as ops from './operations';
import type { Outcome, StoreState } from './state';
import type { Task } from './types';
import {
  at, block, context, idsOf, instancesOf, logs, notes, NOW, storeState, task, wall, writes,
} from './testFixtures';

const A = task('a');
const B = task('b');
const C = task('c');
const D = task('d');
const G = task('g', { isGoal: true });
const blockA = block(A, at(2026, 12, 14, 9), 30, 1);
const blockA2 = block(A, at(2026, 12, 10, 9), 60, 2); // a past day
const blockB = block(B, at(2026, 12, 14, 11), 60, 3);
const base = storeState({ brainDumpTasks: [A, B, C], goalTasks: [G], scheduledTasks: [blockA, blockB, blockA2] });

interface Case {
  name: string;
  state?: StoreState;
  run: (s: StoreState) => Outcome;
  check?: (after: StoreState, before: StoreState) => void;
  notes?: unknown[][];
  logs?: unknown[][];
  writes?: string[];
}

function runCases(cases: Case[]) {
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const before = c.state ?? base;
    const snapshot = JSON.stringify(before);
    const out = c.run(before);
    expect(notes(out)).toEqual(c.notes ?? []);
    expect(logs(out)).toEqual(c.logs ?? []);
    expect(writes(out)).toEqual(c.writes ?? []);
    // Exactly the lists that are new arrays are saved; the others are the very same arrays; the old state is untouched.
    for (const key of ['brainDumpTasks', 'goalTasks', 'scheduledTasks'] as const) {
      expect(writes(out).includes(key)).toBe(out.state[key] !== before[key]);
    }
    expect(JSON.stringify(before)).toBe(snapshot);
    c.check?.(out.state, before);
  });
}

const ctx = context();

describe('addBrainDumpTask', () => {
  runCases([
    {
      name: 'appends a new task with a fresh id and the current instant',
      run: (s) => ops.addBrainDumpTask(s, ctx, 'Line one\nline two'),
      writes: ['brainDumpTasks'],
      check: (s) => {
        expect(s.brainDumpTasks.slice(0, 3)).toEqual([A, B, C]);
        expect(s.brainDumpTasks[3]).toEqual({ id: expect.stringMatching(/^uuid-/), content: 'Line one\nline two', createdAtMs: NOW });
        expect(Object.keys(s.brainDumpTasks[3])).toEqual(['id', 'content', 'createdAtMs']);
      },
    },
  ]);
});

describe('addGoalTask', () => {
  runCases([
    {
      name: 'appends a goal without checking the limit',
      state: storeState({ goalTasks: [G, task('g2'), task('g3')] }),
      run: (s) => ops.addGoalTask(s, ctx, 'Ship it'),
      writes: ['goalTasks'],
      check: (s) => {
        expect(s.goalTasks).toHaveLength(4);
        expect(s.goalTasks[3]).toMatchObject({ content: 'Ship it', isGoal: true, createdAtMs: NOW });
        expect(Object.keys(s.goalTasks[3])).toEqual(['id', 'content', 'isGoal', 'createdAtMs']);
      },
    },
  ]);
});

const removed = ['Task removed', 'The task has been removed', 'default'];
describe('removeTask', () => {
  runCases([
    {
      name: 'removes the task and its blocks on every day',
      run: (s) => ops.removeTask(s, ctx, 'a'),
      notes: [removed],
      writes: ['brainDumpTasks', 'scheduledTasks'],
      check: (s) => {
        expect(idsOf(s.brainDumpTasks)).toEqual(['b', 'c']);
        expect(instancesOf(s.scheduledTasks)).toEqual(['b-3']);
      },
    },
    {
      name: 'removes a goal from the goal list',
      run: (s) => ops.removeTask(s, ctx, 'g'),
      notes: [removed],
      writes: ['goalTasks'],
      check: (s) => expect(s.goalTasks).toEqual([]),
    },
    { name: 'confirms even for an unknown id, changing nothing', run: (s) => ops.removeTask(s, ctx, 'zzz'), notes: [removed] },
  ]);
});

const scheduled = ['Task scheduled', 'Task scheduled successfully', 'default'];
describe('scheduleTask', () => {
  const start = at(2026, 12, 14, 14);
  const end = at(2026, 12, 14, 14, 30);
  runCases([
    {
      name: 'appends a block with a copy of the task; the task stays in its list',
      run: (s) => ops.scheduleTask(s, ctx, 'c', start, end),
      notes: [scheduled],
      writes: ['scheduledTasks'],
      check: (s) => {
        expect(s.brainDumpTasks).toEqual([A, B, C]);
        expect(s.scheduledTasks.slice(0, 3)).toEqual([blockA, blockB, blockA2]);
        expect(s.scheduledTasks[3]).toEqual({
          startTimeMs: start.getTime(),
          endTimeMs: end.getTime(),
          instanceId: `c-${NOW}`,
          task: { ...C, duration: 1, instanceId: `c-${NOW}` },
          startTime: start,
          endTime: end,
        });
      },
    },
    {
      name: 'finds goals too and passes a given duration; epoch milliseconds accepted',
      run: (s) => ops.scheduleTask(s, ctx, 'g', start.getTime(), end.getTime(), 3),
      notes: [scheduled],
      writes: ['scheduledTasks'],
      check: (s) => expect(s.scheduledTasks[3].task).toEqual({ ...G, duration: 3, instanceId: `g-${NOW}` }),
    },
    {
      name: 'takes the task list entry when an id is in both lists',
      state: storeState({ brainDumpTasks: [task('x', { content: 'list' })], goalTasks: [task('x', { content: 'goal' })] }),
      run: (s) => ops.scheduleTask(s, ctx, 'x', start, end),
      notes: [scheduled],
      writes: ['scheduledTasks'],
      check: (s) => expect(s.scheduledTasks[0].task.content).toBe('list'),
    },
    {
      name: 'does not check that the start lies before the end',
      run: (s) => ops.scheduleTask(s, ctx, 'b', end, start),
      notes: [scheduled],
      writes: ['scheduledTasks'],
      check: (s) => expect(s.scheduledTasks[3].endTimeMs).toBeLessThan(s.scheduledTasks[3].startTimeMs),
    },
    {
      name: 'reports an unknown id and changes nothing',
      run: (s) => ops.scheduleTask(s, ctx, 'nope', start, end),
      logs: [['error', 'Task not found:', 'nope']],
    },
    {
      name: 'refuses an instant that cannot be stored',
      run: (s) => ops.scheduleTask(s, ctx, 'a', new Date(NaN), end),
      logs: [['error', 'Invalid time:', new Date(NaN)]],
    },
  ]);

  it('gives two blocks with different instance ids when one task is scheduled twice', () => {
    const first = ops.scheduleTask(base, context(NOW), 'c', start, end).state;
    const second = ops.scheduleTask(first, context(NOW + 1), 'c', start, end).state;
    expect(instancesOf(second.scheduledTasks).slice(3)).toEqual([`c-${NOW}`, `c-${NOW + 1}`]);
    expect(idsOf(second.brainDumpTasks)).toEqual(['a', 'b', 'c']);
  });
});

// Days on which the local day is longer or shorter than 24 hours in the zones
// the tests run under, and an ordinary day.
const DAYS: [string, number, number, number][] = [
  ['an ordinary day', 2026, 12, 14],
  ['Berlin spring-forward day', 2026, 3, 29],
  ['Berlin fall-back day', 2026, 10, 25],
  ['Santiago fall-back day', 2026, 4, 4],
  ['Santiago day after fall-back', 2026, 4, 5],
  ['Santiago spring-forward day (starts at 01:00)', 2026, 9, 6],
];

const moved = ['Task moved', 'Task has been moved to the new time slot', 'default'];
describe('moveScheduledTask', () => {
  describe.each(DAYS)('on %s', (_day, y, m, d) => {
    const cases: [string, number, number, number, number[], number[]][] = [
      ['60 min to 19:30 ends at 20:00', 60, 19, 30, [19, 0], [20, 0]],
      ['120 min to 18:30 ends at 20:00', 120, 18, 30, [18, 0], [20, 0]],
      ['30 min to 19:45 ends at 20:00', 30, 19, 45, [19, 30], [20, 0]],
      ['30 min to 19:30 is not shifted', 30, 19, 30, [19, 30], [20, 0]],
      ['30 min to 10:00 is not shifted', 30, 10, 0, [10, 0], [10, 30]],
      ['45 min to 20:00 ends at 20:00', 45, 20, 0, [19, 15], [20, 0]],
      ['15 min to 08:00', 15, 8, 0, [8, 0], [8, 15]],
    ];
    it.each(cases)('a block of %s', (_n, minutes, h, min, startHm, endHm) => {
      const original = block(D, at(2026, 12, 1, 9), minutes, 7);
      const s = storeState({ scheduledTasks: [blockA, original, blockB] });
      const out = ops.moveScheduledTask(s, ctx, original.instanceId, at(y, m, d, h, min));
      const b = out.state.scheduledTasks[1];
      expect(wall(b.startTimeMs)).toEqual([y, m, d, ...startHm]);
      expect(wall(b.endTimeMs)).toEqual([y, m, d, ...endHm]);
      expect(b.endTimeMs - b.startTimeMs).toBe(minutes * 60_000);
      expect(b.startTime.getTime()).toBe(b.startTimeMs);
      expect(b.endTime.getTime()).toBe(b.endTimeMs);
      expect(b.instanceId).toBe(original.instanceId);
      expect(b.task).toBe(original.task);
      expect(Object.keys(b)).toEqual(Object.keys(original));
      expect(out.state.scheduledTasks[0]).toBe(blockA);
      expect(out.state.scheduledTasks[2]).toBe(blockB);
      expect(notes(out)).toEqual([moved]);
      expect(writes(out)).toEqual(['scheduledTasks']);
    });
  });

  runCases([
    {
      name: 'reports an unknown instance and changes nothing',
      run: (s) => ops.moveScheduledTask(s, ctx, 'a-999', at(2026, 12, 14, 12)),
      logs: [['error', 'Time block not found for instance:', 'a-999']],
    },
    {
      name: 'refuses a start that cannot be stored',
      run: (s) => ops.moveScheduledTask(s, ctx, 'a-1', NaN),
      logs: [['error', 'Invalid time:', NaN]],
    },
  ]);
});

describe('unscheduleTask', () => {
  runCases([
    {
      name: 'removes the block; the task stays',
      run: (s) => ops.unscheduleTask(s, ctx, 'b-3'),
      notes: [['Task unscheduled', 'The task has been removed from the schedule', 'default']],
      writes: ['scheduledTasks'],
      check: (s) => {
        expect(instancesOf(s.scheduledTasks)).toEqual(['a-1', 'a-2']);
        expect(idsOf(s.brainDumpTasks)).toEqual(['a', 'b', 'c']);
      },
    },
    {
      name: 'reports an unknown instance and changes nothing',
      run: (s) => ops.unscheduleTask(s, ctx, 'b-4'),
      logs: [['error', 'Time block not found for instance:', 'b-4']],
    },
  ]);
});

const durationUpdated = ['Task updated', 'Task duration has been updated', 'default', 100];
describe('expandTaskDuration', () => {
  runCases([
    {
      name: 'sets the end and confirms 100 ms later',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', at(2026, 12, 14, 12, 15)),
      notes: [durationUpdated],
      writes: ['scheduledTasks'],
      check: (s, before) => {
        const b = s.scheduledTasks[1];
        expect(b.startTimeMs).toBe(before.scheduledTasks[1].startTimeMs);
        expect(b.endTimeMs).toBe(at(2026, 12, 14, 12, 15).getTime());
        expect(b.endTime).toEqual(at(2026, 12, 14, 12, 15));
        expect(Object.keys(b)).toEqual(Object.keys(blockB));
      },
    },
    {
      name: 'shortens a block',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', at(2026, 12, 14, 11, 15).getTime()),
      notes: [durationUpdated],
      writes: ['scheduledTasks'],
      check: (s) => expect(s.scheduledTasks[1].endTimeMs - s.scheduledTasks[1].startTimeMs).toBe(15 * 60_000),
    },
    {
      name: 'carries out an end after 20:00',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', at(2026, 12, 14, 21)),
      notes: [durationUpdated],
      writes: ['scheduledTasks'],
      check: (s) => expect(wall(s.scheduledTasks[1].endTimeMs)).toEqual([2026, 12, 14, 21, 0]),
    },
    {
      name: 'confirms the same end without rewriting',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', blockB.endTimeMs),
      notes: [durationUpdated],
    },
    {
      name: 'reports an unknown instance',
      run: (s) => ops.expandTaskDuration(s, ctx, 'x-1', at(2026, 12, 14, 12)),
      logs: [['error', 'Task not found for instance:', 'x-1']],
    },
    {
      name: 'refuses an end equal to the start',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', blockB.startTimeMs),
      logs: [['error', 'Invalid end time: End time must be after start time', blockB.startTime, blockB.startTime]],
    },
    {
      name: 'refuses an end before the start',
      run: (s) => ops.expandTaskDuration(s, ctx, 'b-3', at(2026, 12, 14, 10)),
      logs: [['error', 'Invalid end time: End time must be after start time', blockB.startTime, at(2026, 12, 14, 10)]],
    },
  ]);
});

describe('getTaskById', () => {
  it.each([
    ['a list task', base, 'b', B],
    ['a goal', base, 'g', G],
    ['the list entry before a goal with the same id', storeState({ brainDumpTasks: [task('x', { content: '1' })], goalTasks: [task('x')] }), 'x', task('x', { content: '1' })],
    ['nothing for an unknown id', base, 'zz', undefined],
  ] as [string, StoreState, string, Task | undefined][])('returns %s', (_n, s, id, expected) => {
    expect(ops.getTaskById(s, id)).toEqual(expected);
  });
});

const limit = ['Goal limit reached', 'You can only have 3 main goals. Complete or remove existing goals first.', 'destructive'];
const converted = ['Task converted to goal', 'The task has been moved to your goals list', 'default'];
describe('convertBrainDumpToGoal', () => {
  const threeDone = [task('g1', { isGoal: true, completed: true }), task('g2', { isGoal: true, completed: true }), task('g3', { isGoal: true, completed: true })];
  runCases([
    {
      name: 'puts the goal first with a "goal-" id and takes the task out of the list; blocks keep their copy',
      run: (s) => ops.convertBrainDumpToGoal(s, ctx, 'a'),
      notes: [converted],
      writes: ['brainDumpTasks', 'goalTasks'],
      check: (s) => {
        expect(s.goalTasks).toEqual([{ ...A, id: `goal-${NOW}`, isGoal: true, completed: false }, G]);
        expect(Object.keys(s.goalTasks[0])).toEqual(['id', 'content', 'createdAtMs', 'isGoal', 'completed']);
        expect(idsOf(s.brainDumpTasks)).toEqual(['b', 'c']);
        expect(s.scheduledTasks[0].task.id).toBe('a');
      },
    },
    {
      name: 'keeps a completed flag in its place',
      state: storeState({ brainDumpTasks: [task('a', { completed: true })] }),
      run: (s) => ops.convertBrainDumpToGoal(s, ctx, 'a'),
      notes: [converted],
      writes: ['brainDumpTasks', 'goalTasks'],
      check: (s) => {
        expect(s.goalTasks[0]).toEqual({ ...A, id: `goal-${NOW}`, completed: true, isGoal: true });
        expect(Object.keys(s.goalTasks[0])).toEqual(['id', 'content', 'createdAtMs', 'completed', 'isGoal']);
      },
    },
    {
      name: 'refuses at the limit, completed goals included, whatever the id',
      state: storeState({ brainDumpTasks: [A], goalTasks: threeDone }),
      run: (s) => ops.convertBrainDumpToGoal(s, ctx, 'unknown'),
      notes: [limit],
    },
    {
      name: 'refuses a known task at the limit',
      state: storeState({ brainDumpTasks: [A], goalTasks: threeDone }),
      run: (s) => ops.convertBrainDumpToGoal(s, ctx, 'a'),
      notes: [limit],
    },
    { name: 'does nothing, silently, for an id not in the task list', run: (s) => ops.convertBrainDumpToGoal(s, ctx, 'g') },
  ]);

  it('converts again once a goal has been removed', () => {
    const full = storeState({ brainDumpTasks: [A], goalTasks: [task('g1'), task('g2'), task('g3')] });
    const after = ops.removeTask(full, ctx, 'g2').state;
    const out = ops.convertBrainDumpToGoal(after, ctx, 'a');
    expect(idsOf(out.state.goalTasks)).toEqual([`goal-${NOW}`, 'g1', 'g3']);
    expect(out.state.brainDumpTasks).toEqual([]);
  });
});

describe.each([
  ['toggleBrainDumpCompletion', ops.toggleBrainDumpCompletion, 'brainDumpTasks', 'a'],
  ['toggleGoalCompletion', ops.toggleGoalCompletion, 'goalTasks', 'g'],
] as const)('%s', (_name, toggle, list, id) => {
  const own = block(list === 'goalTasks' ? G : A, at(2026, 12, 15, 9), 30, 5);
  const disagreeing = { ...own, instanceId: 'x-6', task: { ...own.task, instanceId: 'x-6', completed: true } };
  const s = storeState({ brainDumpTasks: [A, B], goalTasks: [G], scheduledTasks: [own, blockB, disagreeing] });
  runCases([
    {
      name: 'negates the flag of the entry and of each copy on its own; "completed" is appended',
      state: s,
      run: (st) => toggle(st, ctx, id),
      writes: [list, 'scheduledTasks'],
      check: (after) => {
        const entry = after[list].find((t) => t.id === id)!;
        expect(entry.completed).toBe(true);
        expect(Object.keys(entry).at(-1)).toBe('completed');
        expect(after.scheduledTasks.map((b) => b.task.completed)).toEqual([true, undefined, false]);
        expect(Object.keys(after.scheduledTasks[0].task).at(-1)).toBe('completed');
        expect(after.scheduledTasks[1]).toBe(blockB);
      },
    },
    {
      name: 'clears the flag again, keeping its place',
      state: toggle(s, ctx, id).state,
      run: (st) => toggle(st, ctx, id),
      writes: [list, 'scheduledTasks'],
      check: (after) => {
        expect(after[list].find((t) => t.id === id)!.completed).toBe(false);
        expect(after.scheduledTasks.map((b) => b.task.completed)).toEqual([false, undefined, true]);
      },
    },
    { name: 'does nothing for an id matching nothing', state: s, run: (st) => toggle(st, ctx, 'none') },
  ]);
});

const contentUpdated = ['Task updated', 'Task content has been updated', 'default'];
describe('updateTask', () => {
  runCases([
    {
      name: 'changes the list entry and every block of the task, in place',
      run: (s) => ops.updateTask(s, ctx, 'a', 'New "text"\n'),
      notes: [contentUpdated],
      writes: ['brainDumpTasks', 'scheduledTasks'],
      check: (s) => {
        expect(s.brainDumpTasks.map((t) => t.content)).toEqual(['New "text"\n', 'b text', 'c text']);
        expect(s.scheduledTasks.map((b) => b.task.content)).toEqual(['New "text"\n', 'b text', 'New "text"\n']);
        expect(Object.keys(s.brainDumpTasks[0])).toEqual(Object.keys(A));
        expect(Object.keys(s.scheduledTasks[0].task)).toEqual(Object.keys(blockA.task));
      },
    },
    {
      name: 'changes a goal',
      run: (s) => ops.updateTask(s, ctx, 'g', 'Goal'),
      notes: [contentUpdated],
      writes: ['goalTasks'],
      check: (s) => expect(s.goalTasks[0].content).toBe('Goal'),
    },
    { name: 'confirms even for an unknown id', run: (s) => ops.updateTask(s, ctx, 'zz', 'x'), notes: [contentUpdated] },
  ]);
});

describe('reorderBrainDumpTasks', () => {
  const abcd = storeState({ brainDumpTasks: [A, B, C, D] });
  const order = (ids: string[]) => (s: StoreState) => expect(idsOf(s.brainDumpTasks)).toEqual(ids);
  runCases([
    { name: 'A onto C gives B C A D', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'a', 'c'), writes: ['brainDumpTasks'], check: order(['b', 'c', 'a', 'd']) },
    { name: 'D onto B gives A D B C', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'd', 'b'), writes: ['brainDumpTasks'], check: order(['a', 'd', 'b', 'c']) },
    { name: 'A onto B swaps neighbours', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'a', 'b'), writes: ['brainDumpTasks'], check: order(['b', 'a', 'c', 'd']) },
    { name: 'the same id twice keeps the order', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'b', 'b') },
    { name: 'an unknown active id changes nothing', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'x', 'b') },
    { name: 'an unknown over id changes nothing', state: abcd, run: (s) => ops.reorderBrainDumpTasks(s, ctx, 'a', 'g') },
  ]);
});

const cleared = ['All tasks cleared', 'All tasks have been removed', 'default'];
describe('clearAllTasks', () => {
  runCases([
    {
      name: 'empties the three lists and leaves the remembered day',
      run: (s) => ops.clearAllTasks(s),
      notes: [cleared],
      writes: ['brainDumpTasks', 'goalTasks', 'scheduledTasks'],
      check: (s, before) => {
        expect([s.brainDumpTasks, s.goalTasks, s.scheduledTasks]).toEqual([[], [], []]);
        expect(s.rememberedDay).toBe(before.rememberedDay);
      },
    },
    { name: 'confirms on an empty store too', state: storeState(), run: (s) => ops.clearAllTasks(s), notes: [cleared] },
  ]);
});

describe('completion: only the boolean true counts as done', () => {
  // Values other than true that stored data may hold; each stays as stored.
  const notDone: unknown[] = [false, 'false', 'true', 1, 0, null, 'yes', {}, undefined];
  const withFlag = (t: Task, value: unknown) => ({ ...t, completed: value }) as Task;

  it.each(notDone.map((v) => [JSON.stringify(v) ?? 'undefined', v] as const))(
    'a rollover keeps a task, a goal and a block whose "completed" is %s, untouched',
    (_label, value) => {
      const t = withFlag(A, value);
      const g = withFlag(G, value);
      const b = { ...blockA, task: withFlag(blockA.task, value) as typeof blockA.task };
      const done = task('d', { completed: true });
      const s = storeState({ brainDumpTasks: [t, done], goalTasks: [g], scheduledTasks: [b, block(done, at(2026, 12, 14, 12))] });
      const out = ops.checkDayChange(s, at(2026, 12, 15, 0, 1).getTime());
      expect(out.rolledOver).toBe(true);
      expect(out.state.brainDumpTasks).toEqual([t]);
      expect(out.state.brainDumpTasks[0]).toBe(t);
      expect(out.state.goalTasks[0]).toBe(g);
      expect(out.state.scheduledTasks).toEqual([b]);
      expect(out.state.scheduledTasks[0]).toBe(b);
    },
  );

  it.each(notDone.map((v) => [JSON.stringify(v) ?? 'undefined', v] as const))(
    'toggling a task whose "completed" is %s marks it and its block done',
    (_label, value) => {
      const t = withFlag(A, value);
      const b = { ...blockA, task: withFlag(blockA.task, value) as typeof blockA.task };
      const out = ops.toggleBrainDumpCompletion(storeState({ brainDumpTasks: [t], scheduledTasks: [b] }), ctx, 'a');
      expect(out.state.brainDumpTasks[0].completed).toBe(true);
      expect(out.state.scheduledTasks[0].task.completed).toBe(true);
    },
  );
});
