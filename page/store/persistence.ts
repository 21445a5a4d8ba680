import type { Task, TimeBlock } from './types';
import { dayText, isValidInstant } from './time';
import { storedBytes } from './usage';
import { SET_ASIDE_PLACE, type SetAsideEntry } from './setAside';
import {
  earlierSetAsideKeyFor,
  LAST_CHECK_DAY_KEY,
  LIST_KEYS,
  type Effect,
  type ListKey,
  type StorageLike,
  type StoreState,
} from './state';

// Records are never changed in place, so the JSON text of each one can be
// kept and reused: rewriting a long list then costs one join instead of
// serialising every block (and formatting two dates per block) again. Whether
// the text holds a character beyond Latin-1 is kept with it, so that the size
// of a list as storage counts it needs no scan of the whole text.
interface RecordText {
  json: string;
  wide: boolean;
}
const jsonCache = new WeakMap<object, RecordText>();

function recordText(record: object): RecordText {
  let text = jsonCache.get(record);
  if (text === undefined) {
    const json = JSON.stringify(record);
    text = { json, wide: storedBytes(json) > json.length };
    jsonCache.set(record, text);
  }
  return text;
}

/** A list's stored form with the bytes that storage counts for it. */
export function serializeListSized(list: readonly object[]): { value: string; bytes: number } {
  if (list.length === 0) return { value: '[]', bytes: 2 };
  const parts = new Array<string>(list.length);
  let wide = false;
  for (let i = 0; i < list.length; i++) {
    const text = recordText(list[i]);
    parts[i] = text.json;
    wide ||= text.wide;
  }
  const value = `[${parts.join(',')}]`;
  return { value, bytes: wide ? value.length * 2 : value.length };
}

/**
 * The stored form of a list: compact JSON, members in the records' own order,
 * date-times as 24-character UTC ISO text (Date#toJSON).
 */
export function serializeList(list: readonly object[]): string {
  return serializeListSized(list).value;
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

export interface LoadResult {
  state: StoreState;
  /** Console reports of what could not be read. */
  effects: Effect[];
  /**
   * Data that could not be read, to be set aside before the list it came
   * from is written back. At most one entry per list.
   */
  setAside: SetAsideEntry[];
  /** Local-storage keys where an earlier version kept set-aside data, with that data. */
  earlierSetAside: { storageKey: string; entries: SetAsideEntry[] }[];
  /** Whether "lastCheckDay" held a day; when not, today is remembered and is to be stored. */
  dayStored: boolean;
}

interface ListLoad<T> {
  list: T[];
  unreadable?: SetAsideEntry;
  effects: Effect[];
}

function setAsideReport(message: string, ...more: unknown[]): Effect {
  return { type: 'console', level: 'error', args: [message, SET_ASIDE_PLACE, ...more] };
}

function loadList<T>(
  key: ListKey,
  raw: string | null,
  now: number,
  readable: (value: unknown) => boolean,
  adopt: (value: Record<string, unknown>) => T,
): ListLoad<T> {
  if (raw === null || raw === '') return { list: [], effects: [] };
  const aside = (reason: SetAsideEntry['reason'], value: string): SetAsideEntry => ({
    key,
    savedAt: new Date(now).toISOString(),
    reason,
    value,
  });
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { list: [], unreadable: aside('not valid JSON', raw), effects: [setAsideReport(`Stored "${key}" is not valid JSON; it was set aside in:`)] };
  }
  // Valid JSON that is not a list gives an empty list, but it may still hold
  // what the user wrote (an object of tasks, a list encoded twice), so the
  // text is kept as for text that is not JSON.
  if (!Array.isArray(parsed)) {
    return { list: [], unreadable: aside('not a list', raw), effects: [setAsideReport(`Stored "${key}" is not a list; it was set aside in:`)] };
  }
  const list: T[] = [];
  const bad: unknown[] = [];
  for (const element of parsed) {
    if (readable(element)) list.push(adopt(element as Record<string, unknown>));
    else bad.push(element);
  }
  if (bad.length === 0) return { list, effects: [] };
  return {
    list,
    unreadable: aside('unreadable elements', JSON.stringify(bad)),
    effects: [setAsideReport(`Stored "${key}" held unreadable entries; they were set aside in:`, bad.length)],
  };
}

/**
 * The entries that an earlier version kept in local storage: a JSON array of
 * entries, or (written by hand) anything else, which is kept whole.
 */
export function earlierEntries(listKey: ListKey, raw: string): SetAsideEntry[] {
  let items: unknown[];
  try {
    const parsed: unknown = JSON.parse(raw);
    items = Array.isArray(parsed) ? parsed : [raw];
  } catch {
    items = [raw];
  }
  return items.map((item): SetAsideEntry => {
    if (isObject(item) && typeof item.value === 'string') {
      return {
        key: listKey,
        savedAt: typeof item.savedAt === 'string' ? item.savedAt : '',
        reason: typeof item.reason === 'string' ? (item.reason as SetAsideEntry['reason']) : 'kept by an earlier version',
        value: item.value,
      };
    }
    return { key: listKey, savedAt: '', reason: 'kept by an earlier version', value: typeof item === 'string' ? item : JSON.stringify(item) };
  });
}

function differs(text: unknown, ms: number): boolean {
  return typeof text !== 'string' || Date.parse(text) !== ms;
}

/** Whether a readable block's date-time text disagrees with its millisecond members. */
export function blockTextDiffers(value: Record<string, unknown>): boolean {
  return differs(value.startTime, value.startTimeMs as number) || differs(value.endTime, value.endTimeMs as number);
}

/** A readable task as parsed, taken as it is. */
export function adoptReadableTask(value: Record<string, unknown>): Task {
  return value as unknown as Task;
}

/**
 * A readable block as parsed, made a TimeBlock. The millisecond members are
 * authoritative; the date-times are rebuilt from them so that both always
 * name the same instant. The record must be fresh from JSON.parse and no one
 * else's: it is completed in place rather than copied, so a member it has
 * keeps its place and a missing one is appended, as in its stored form.
 */
export function adoptReadableBlock(value: Record<string, unknown>): TimeBlock {
  value.startTime = new Date(value.startTimeMs as number);
  value.endTime = new Date(value.endTimeMs as number);
  return value as unknown as TimeBlock;
}

/**
 * The store's state as kept in storage, with the reports and the data to set
 * aside that reading it calls for. Reads only; the caller writes.
 */
export function loadState(storage: Pick<StorageLike, 'getItem'>, now: number): LoadResult {
  const effects: Effect[] = [];
  let corrected = 0;
  const adoptBlock = (value: Record<string, unknown>): TimeBlock => {
    if (blockTextDiffers(value)) corrected += 1;
    return adoptReadableBlock(value);
  };

  const loaded = {
    brainDumpTasks: loadList('brainDumpTasks', storage.getItem('brainDumpTasks'), now, isReadableTask, adoptReadableTask),
    goalTasks: loadList('goalTasks', storage.getItem('goalTasks'), now, isReadableTask, adoptReadableTask),
    scheduledTasks: loadList('scheduledTasks', storage.getItem('scheduledTasks'), now, isReadableBlock, adoptBlock),
  };
  const setAside: SetAsideEntry[] = [];
  const earlierSetAside: LoadResult['earlierSetAside'] = [];
  for (const key of LIST_KEYS) {
    const { unreadable, effects: reports } = loaded[key];
    effects.push(...reports);
    if (unreadable) setAside.push(unreadable);
    const storageKey = earlierSetAsideKeyFor(key);
    const earlier = storage.getItem(storageKey);
    if (earlier !== null) earlierSetAside.push({ storageKey, entries: earlier === '' ? [] : earlierEntries(key, earlier) });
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
    setAside,
    earlierSetAside,
    dayStored,
  };
}
