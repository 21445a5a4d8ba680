// Cost of each store operation including its storage write, at several
// numbers of stored time blocks, against a Storage given by the runner: an
// in-memory one in Node (run.mjs), the engine's own local storage in the
// app's WebKit (webkit.ts). Setup and clean-up of each sample are not timed.
import { TaskStore } from '../../page/store/taskStore';
import { MemoryStorage } from '../../page/store/memoryStorage';
import { loadState, serializeList } from '../../page/store/persistence';
import { MemorySetAside } from '../../page/store/setAside';
import type { StorageLike } from '../../page/store/state';
import { makeTimeBlock } from '../../page/store/timeBlocks';
import { dayText } from '../../page/store/time';
import type { Task, TimeBlock } from '../../page/store/types';

const TASKS = 50;
const at = (dayOffset: number, h: number, m = 0) => new Date(2026, 11, 14 + dayOffset, h, m).getTime();

/** Storage items for `blocks` time blocks spread over 50 tasks and many days. */
export function seed(blocks: number, completedShare = 0): Record<string, string> {
  const tasks: Task[] = Array.from({ length: TASKS }, (_, i) => ({
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    content: `Task number ${i} with a line of text`,
    createdAtMs: 1_797_000_000_000 + i,
  }));
  const list: TimeBlock[] = [];
  for (let i = 0; i < blocks; i++) {
    const t = tasks[i % TASKS];
    const instanceId = `${t.id}-${1_797_000_000_000 + i}`;
    const completed = i < blocks * completedShare ? { completed: true } : {};
    const start = at(-Math.floor(i / 40), 8 + (i % 12));
    list.push(makeTimeBlock({ ...t, ...completed, duration: 1, instanceId }, start, start + 30 * 60_000, instanceId));
  }
  return {
    brainDumpTasks: serializeList(tasks),
    goalTasks: serializeList([{ id: 'g1', content: 'Goal', isGoal: true, createdAtMs: 1 }]),
    scheduledTasks: serializeList(list),
    lastCheckDay: dayText(at(0, 12)),
  };
}

/** Gives a storage holding exactly `items`. */
export type StorageOf = (items: Record<string, string>) => StorageLike;

export function memoryStorageOf(items: Record<string, string>): StorageLike {
  const storage = new MemoryStorage();
  for (const [k, v] of Object.entries(items)) storage.setItem(k, v);
  return storage;
}

const quiet = () => ({ notify: () => '', console: { error: () => {}, warn: () => {} }, setAside: new MemorySetAside() });

// A clock on the seeded day that moves on by a millisecond per reading, so that
// instance ids stay distinct.
let nowMs = at(0, 12);
const clock = { now: () => nowMs++ };

let storageOf: StorageOf = memoryStorageOf;

function startedStore(items: Record<string, string>): TaskStore {
  return startStore(storageOf(items));
}

function startStore(storage: StorageLike): TaskStore {
  const store = new TaskStore(storage, clock, quiet());
  store.start();
  store.stop(); // no timers while measuring
  return store;
}

interface Case {
  name: string;
  run: () => void;
  before?: () => void;
  after?: () => void;
  samples?: number;
}

function measure(c: Case, sampleShare: number): number[] {
  const times: number[] = [];
  const samples = Math.max(5, Math.round((c.samples ?? 200) * sampleShare));
  const warmup = Math.min(20, Math.ceil(samples / 5));
  for (let i = 0; i < warmup + samples; i++) {
    c.before?.();
    const t0 = performance.now();
    c.run();
    const t = performance.now() - t0;
    c.after?.();
    if (i >= warmup) times.push(t);
  }
  return times.sort((a, b) => a - b);
}

function cases(size: number): Case[] {
  const items = seed(size);
  const store = startedStore(items);
  const ops = store.operations;
  const state = () => store.getSnapshot();
  const firstTask = state().brainDumpTasks[0].id;
  const midBlock = state().scheduledTasks[Math.floor(size / 2)].instanceId;
  let flip = false;
  /** Alternates between true and false, so that each run changes something. */
  const flipped = () => {
    flip = !flip;
    return flip;
  };
  let extra = '';
  let fresh: TaskStore = store;
  const rolloverItems = seed(size, 0.1);
  let storage: StorageLike = storageOf(items);
  let text = '';
  return [
    // Loading, step by step: the engine's read, the parse, the whole of
    // loading, then creation with its writes of the three lists.
    { name: 'load: read "scheduledTasks"', before: () => (storage = storageOf(items)), run: () => void storage.getItem('scheduledTasks'), samples: 20 },
    {
      name: 'load: JSON.parse of "scheduledTasks"',
      before: () => (text = items.scheduledTasks),
      run: () => void JSON.parse(text),
      samples: 20,
    },
    { name: 'load: read and check the three lists', before: () => (storage = storageOf(items)), run: () => void loadState(storage, nowMs), samples: 20 },
    { name: 'load: create the store and write its lists', before: () => (storage = storageOf(items)), run: () => void startStore(storage), samples: 20 },
    {
      name: 'engine: write "scheduledTasks" whole',
      before: () => {
        storage = storageOf(items);
        text = `${items.scheduledTasks.slice(0, -1)}${flip ? '' : ' '}]`;
        flip = !flip;
      },
      run: () => storage.setItem('scheduledTasks', text),
      samples: 20,
    },
    { name: 'addBrainDumpTask', run: () => ops.addBrainDumpTask('new task'), after: () => ops.removeTask(state().brainDumpTasks.at(-1)!.id) },
    { name: 'addGoalTask', run: () => ops.addGoalTask('new goal'), after: () => ops.removeTask(state().goalTasks.at(-1)!.id) },
    {
      name: 'removeTask (task with one block)',
      before: () => {
        ops.addBrainDumpTask('to remove');
        extra = state().brainDumpTasks.at(-1)!.id;
        ops.scheduleTask(extra, at(0, 9), at(0, 9, 30));
      },
      run: () => ops.removeTask(extra),
    },
    {
      name: 'scheduleTask',
      run: () => ops.scheduleTask(firstTask, at(0, 9), at(0, 9, 30)),
      after: () => ops.unscheduleTask(state().scheduledTasks.at(-1)!.instanceId),
    },
    { name: 'moveScheduledTask', run: () => ops.moveScheduledTask(midBlock, flipped() ? at(0, 19, 45) : at(0, 10)) },
    {
      name: 'unscheduleTask',
      before: () => {
        ops.scheduleTask(firstTask, at(0, 9), at(0, 9, 30));
        extra = state().scheduledTasks.at(-1)!.instanceId;
      },
      run: () => ops.unscheduleTask(extra),
    },
    { name: 'expandTaskDuration', run: () => ops.expandTaskDuration(midBlock, flipped() ? at(0, 21) : at(0, 22)) },
    { name: 'getTaskById', run: () => void ops.getTaskById('g1') },
    {
      name: 'convertBrainDumpToGoal',
      before: () => {
        ops.addBrainDumpTask('to convert');
        extra = state().brainDumpTasks.at(-1)!.id;
      },
      run: () => ops.convertBrainDumpToGoal(extra),
      after: () => ops.removeTask(state().goalTasks[0].id),
    },
    { name: `toggleBrainDumpCompletion (task with ${size / TASKS} blocks)`, run: () => ops.toggleBrainDumpCompletion(firstTask) },
    { name: 'toggleGoalCompletion', run: () => ops.toggleGoalCompletion('g1') },
    {
      name: `updateTask (task with ${size / TASKS} blocks)`,
      run: () => ops.updateTask(firstTask, flipped() ? 'Edited text' : 'Task number 0 with a line of text'),
    },
    {
      name: 'reorderBrainDumpTasks',
      run: () => {
        const list = state().brainDumpTasks;
        ops.reorderBrainDumpTasks(list[0].id, list[list.length - 1].id);
      },
    },
    {
      name: 'clearAllTasks',
      before: () => (fresh = startedStore(items)),
      run: () => fresh.operations.clearAllTasks(),
      // The store used by the cases above writes to the same storage.
      after: () => void storageOf(items),
      samples: 10,
    },
    {
      // Midnight while the page is open: the store was started the day before.
      name: 'rollover (10% of blocks completed)',
      before: () => {
        nowMs = at(0, 12);
        fresh = startedStore(rolloverItems);
        nowMs = at(1, 0, 1);
      },
      run: () => fresh.checkDay(),
      after: () => (nowMs = at(0, 12)),
      samples: 10,
    },
  ];
}

export interface SizeResult {
  size: number;
  /** Name, median and 95th percentile in ms. */
  rows: [string, number, number][];
  /** Length of the stored "scheduledTasks" text. */
  chars: number;
}

/** Runs every case at one size against the storage that `of` gives. */
export function runSize(size: number, of: StorageOf = memoryStorageOf, sampleShare = 1): SizeResult {
  storageOf = of;
  const rows: SizeResult['rows'] = [];
  for (const c of cases(size)) {
    const t = measure(c, sampleShare);
    const median = t[Math.floor(t.length / 2)];
    const p95 = t[Math.min(t.length - 1, Math.floor(t.length * 0.95))];
    rows.push([c.name.replace(/\(task with [\d.]+ blocks\)/, '(task with 1/50 of blocks)'), median, p95]);
  }
  return { size, rows, chars: seed(size).scheduledTasks.length };
}

const fmt = (ms: number) => ms.toFixed(3).padStart(8);

/** The results of several sizes as a table, one column pair per size. */
export function table(results: SizeResult[], title: string): string {
  const rows = new Map<string, string[]>();
  for (const r of results) {
    for (const [name, median, p95] of r.rows) rows.set(name, [...(rows.get(name) ?? []), `${fmt(median)} ${fmt(p95)}`]);
    const key = '  stored "scheduledTasks" (M characters)';
    rows.set(key, [...(rows.get(key) ?? []), `${(r.chars / 1e6).toFixed(2).padStart(8)}         `]);
  }
  const width = Math.max(...[...rows.keys()].map((k) => k.length));
  const lines = [title];
  lines.push(`${''.padEnd(width)}  ${results.map((r) => `${String(r.size).padStart(8)} blocks   `).join('')}`);
  lines.push(`${''.padEnd(width)}  ${results.map(() => '  median      p95  ').join('')}`);
  for (const [name, cells] of rows) lines.push(`${name.padEnd(width)}  ${cells.join('  ')}`);
  return lines.join('\n');
}

export function main(sizes = [1_000, 5_000, 20_000]): void {
  const results = sizes.map((size) => runSize(size));
  console.log(table(results, `ms per operation, median and 95th percentile, Node ${process.version}, in-memory storage`));
}
