import type { ScheduledTaskCopy, Task, TimeBlock } from './types';
import { dayText, isValidInstant } from './time';
import {
  backupKeyFor,
  LAST_CHECK_DAY_KEY,
  LIST_KEYS,
  type Effect,
  type ListKey,
  type StorageLike,
  type StoreState,
} from './state';

// Records are never changed in place, so the JSON text of each one can be
// kept and reused: rewriting a long list then costs one join instead of
// serialising every block (and formatting two dates per block) again.
const jsonCache = new WeakMap<object, string>();

function recordJson(record: object): string {
  let text = jsonCache.get(record);
  if (text === undefined) {
    text = JSON.stringify(record);
    jsonCache.set(record, text);
  }
  return text;
}

/**
 * The stored form of a list: compact JSON, members in the records' own order,
 * date-times as 24-character UTC ISO text (Date#toJSON).
 */
export function serializeList(list: readonly object[]): string {
  if (list.length === 0) return '[]';
  const parts = new Array<string>(list.length);
  for (let i = 0; i < list.length; i++) parts[i] = recordJson(list[i]);
  return `[${parts.join(',')}]`;
}

export function listWrite(state: StoreState, key: ListKey): Effect {
  return { type: 'write', key, value: serializeList(state[key]) };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A stored task is usable when it is an object with a text id and content. */
export function isReadableTask(value: unknown): value is Task {
  return isObject(value) && typeof value.id === 'string' && typeof value.content === 'string';
}

/** A stored block is usable when its instants are valid, it has an id and a readable task copy. */
export function isReadableBlock(value: unknown): boolean {
  return (
    isObject(value) &&
    isValidInstant(value.startTimeMs) &&
    isValidInstant(value.endTimeMs) &&
    typeof value.instanceId === 'string' &&
    isReadableTask(value.task)
  );
}

/** One thing set aside under a backup key. */
export interface SetAsideEntry {
  savedAt: string;
  reason: 'not valid JSON' | 'unreadable elements';
  /** The stored text that could not be read, exactly as it was. */
  value: string;
}

/** A backup still to be written before its list may be written back. */
export interface PendingBackup {
  listKey: ListKey;
  key: string;
  value: string;
}

/**
 * The text to store under a backup key so that `entry` is kept beside
 * whatever was set aside before. Returns null when an identical text is
 * already kept there. An earlier backup is never overwritten: the backup is
 * a JSON array of entries, and a value in any other form is kept as the
 * first entry.
 */
export function mergeBackup(existing: string | null, entry: SetAsideEntry): string | null {
  let entries: unknown[] = [];
  if (existing !== null && existing !== '') {
    try {
      const parsed: unknown = JSON.parse(existing);
      entries = Array.isArray(parsed) ? parsed : [{ value: existing }];
    } catch {
      entries = [{ value: existing }];
    }
  }
  if (entries.some((e) => isObject(e) && e.value === entry.value)) return null;
  return JSON.stringify([...entries, entry]);
}

export interface LoadResult {
  state: StoreState;
  /** Console reports of what could not be read. */
  effects: Effect[];
  /** Backups that must be stored before the list they belong to is written. */
  backups: PendingBackup[];
  /** Whether "lastCheckDay" held a day; when not, today is remembered and is to be stored. */
  dayStored: boolean;
}

interface ListLoad<T> {
  list: T[];
  unreadable?: SetAsideEntry;
  effects: Effect[];
}

function loadList<T>(
  key: ListKey,
  raw: string | null,
  now: number,
  readable: (value: unknown) => boolean,
  adopt: (value: Record<string, unknown>) => T,
): ListLoad<T> {
  if (raw === null || raw === '') return { list: [], effects: [] };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {
      list: [],
      unreadable: { savedAt: new Date(now).toISOString(), reason: 'not valid JSON', value: raw },
      effects: [
        {
          type: 'console',
          level: 'error',
          args: [`Stored "${key}" is not valid JSON; it was set aside under:`, backupKeyFor(key)],
        },
      ],
    };
  }
  // Valid JSON that is not a list holds no tasks; it is replaced by an empty list.
  if (!Array.isArray(parsed)) return { list: [], effects: [] };
  const list: T[] = [];
  const bad: unknown[] = [];
  for (const element of parsed) {
    if (readable(element)) list.push(adopt(element as Record<string, unknown>));
    else bad.push(element);
  }
  if (bad.length === 0) return { list, effects: [] };
  return {
    list,
    unreadable: {
      savedAt: new Date(now).toISOString(),
      reason: 'unreadable elements',
      value: JSON.stringify(bad),
    },
    effects: [
      {
        type: 'console',
        level: 'error',
        args: [`Stored "${key}" held unreadable entries; they were set aside under:`, backupKeyFor(key), bad.length],
      },
    ],
  };
}

function differs(text: unknown, ms: number): boolean {
  return typeof text !== 'string' || Date.parse(text) !== ms;
}

/**
 * The store's state as kept in storage, with the reports and backups that
 * reading it calls for. Reads only; the caller writes.
 */
export function loadState(storage: Pick<StorageLike, 'getItem'>, now: number): LoadResult {
  const effects: Effect[] = [];
  const backups: PendingBackup[] = [];
  const adoptTask = (value: Record<string, unknown>) => value as unknown as Task;
  let corrected = 0;
  // The millisecond members are authoritative; the date-times are rebuilt
  // from them so that both always name the same instant.
  const adoptBlock = (value: Record<string, unknown>): TimeBlock => {
    const startTimeMs = value.startTimeMs as number;
    const endTimeMs = value.endTimeMs as number;
    if (differs(value.startTime, startTimeMs) || differs(value.endTime, endTimeMs)) corrected += 1;
    return {
      ...value,
      task: value.task as ScheduledTaskCopy,
      startTime: new Date(startTimeMs),
      endTime: new Date(endTimeMs),
    } as TimeBlock;
  };

  const loaded = {
    brainDumpTasks: loadList('brainDumpTasks', storage.getItem('brainDumpTasks'), now, isReadableTask, adoptTask),
    goalTasks: loadList('goalTasks', storage.getItem('goalTasks'), now, isReadableTask, adoptTask),
    scheduledTasks: loadList('scheduledTasks', storage.getItem('scheduledTasks'), now, isReadableBlock, adoptBlock),
  };
  for (const key of LIST_KEYS) {
    const { unreadable, effects: reports } = loaded[key];
    effects.push(...reports);
    if (unreadable) {
      const key2 = backupKeyFor(key);
      const value = mergeBackup(storage.getItem(key2), unreadable);
      if (value !== null) backups.push({ listKey: key, key: key2, value });
    }
  }
  if (corrected > 0) {
    effects.push({
      type: 'console',
      level: 'warn',
      args: ['Stored time blocks whose date-time text disagreed with their millisecond members were corrected:', corrected],
    });
  }

  const storedDay = storage.getItem(LAST_CHECK_DAY_KEY);
  const dayStored = storedDay !== null && storedDay !== '';
  return {
    state: {
      brainDumpTasks: loaded.brainDumpTasks.list,
      goalTasks: loaded.goalTasks.list,
      scheduledTasks: loaded.scheduledTasks.list as TimeBlock[],
      rememberedDay: dayStored ? storedDay : dayText(now),
    },
    effects,
    backups,
    dayStored,
  };
}
