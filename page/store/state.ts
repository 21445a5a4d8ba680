import type { NotificationVariant, Task, TimeBlock } from './types';

/** Storage keys of the three lists; each list is stored under its own name. */
export const LIST_KEYS = ['brainDumpTasks', 'goalTasks', 'scheduledTasks'] as const;
export type ListKey = (typeof LIST_KEYS)[number];

/** Plain-text key holding the local day of the last rollover. */
export const LAST_CHECK_DAY_KEY = 'lastCheckDay';

/**
 * Where earlier versions kept a list's unreadable text in local storage. Such
 * copies are moved to the set-aside store and the key is then removed, which
 * gives its room back to the lists.
 */
export function earlierSetAsideKeyFor(key: ListKey): string {
  return `${key}.unreadable`;
}

/** Everything the store knows. Lists are replaced, never edited in place. */
export interface StoreState {
  readonly brainDumpTasks: readonly Task[];
  readonly goalTasks: readonly Task[];
  readonly scheduledTasks: readonly TimeBlock[];
  /** Day text that the day-change check compares against. */
  readonly rememberedDay: string;
}

/** A consequence of a store step that the caller carries out, in order. */
export type Effect =
  | {
      type: 'notify';
      title: string;
      description: string;
      variant: NotificationVariant;
      /** Raise this long after the step instead of at once. */
      delayMs?: number;
    }
  | { type: 'console'; level: 'error' | 'warn'; args: unknown[] }
  /**
   * A stored value that the step's state holds anew: a list, or the
   * remembered day under "lastCheckDay". The store writes it in its stored
   * form; steps never deal with that form.
   */
  | { type: 'save'; key: SavedKey };

/** Keys whose values the store's state holds. */
export type SavedKey = ListKey | typeof LAST_CHECK_DAY_KEY;

/** The result of a store step: the new state and what is to be done about it. */
export interface Outcome {
  state: StoreState;
  effects: Effect[];
}

/** What the store reads and writes: window.localStorage or a stand-in. */
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  readonly length: number;
  key(index: number): string | null;
}

/** Source of the current instant. */
export interface Clock {
  now(): number;
}
