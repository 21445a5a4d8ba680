import { commit, notify } from './operations';
import { daysOfMovedBlocks } from './timeBlocks';
import { LIST_KEYS, type ListKey, type Outcome, type StoreState } from './state';

/** How many changes can be taken back, newest first; older ones are forgotten. */
export const HISTORY_LIMIT = 100;

export const UNDO_TITLE = 'Undo';
export const REDO_TITLE = 'Redo';

/** The lists that one change replaced, as they were before or after it. */
type ListsSnapshot = Partial<Pick<StoreState, ListKey>>;

/**
 * One change the user made. Lists are never edited in place, so holding the
 * replaced arrays themselves is enough to bring back exactly what was there:
 * the same records, in the same order, serialising to the same text.
 */
export interface HistoryEntry {
  /** What the change was, as the user would name it ("Delete task"). */
  readonly label: string;
  readonly before: ListsSnapshot;
  readonly after: ListsSnapshot;
}

/** Changes that can be undone (oldest first) and undone changes that can be redone (most recently undone last). */
export interface History {
  readonly past: readonly HistoryEntry[];
  readonly future: readonly HistoryEntry[];
}

export const EMPTY_HISTORY: History = { past: [], future: [] };

/**
 * Adds a change to the history. A step that changed no list is not a change
 * and leaves the history as it was; any other clears what could be redone.
 */
export function record(history: History, label: string, before: StoreState, after: StoreState): History {
  const was: ListsSnapshot = {};
  const now: ListsSnapshot = {};
  let changed = false;
  for (const key of LIST_KEYS) {
    if (before[key] === after[key]) continue;
    changed = true;
    (was as Record<ListKey, unknown>)[key] = before[key];
    (now as Record<ListKey, unknown>)[key] = after[key];
  }
  if (!changed) return history;
  const past = [...history.past, { label, before: was, after: now }];
  return { past: past.length > HISTORY_LIMIT ? past.slice(past.length - HISTORY_LIMIT) : past, future: [] };
}

export interface Travel {
  outcome: Outcome;
  history: History;
  /** The days on which the travel added, moved or took away a block (`daysOfMovedBlocks`). */
  days: Date[];
}

function travel(state: StoreState, lists: ListsSnapshot, note: ReturnType<typeof notify>, history: History): Travel {
  const next: StoreState = { ...state, ...lists };
  return {
    outcome: commit(state, next, note),
    history,
    days: daysOfMovedBlocks(state.scheduledTasks, next.scheduledTasks),
  };
}

/**
 * Takes back the latest change: its lists return to what they were before
 * it, written like any change, with one notification naming it. Null when
 * there is nothing to undo.
 */
export function undo(state: StoreState, history: History): Travel | null {
  const entry = history.past.at(-1);
  if (!entry) return null;
  return travel(state, entry.before, notify(UNDO_TITLE, `Undone: ${entry.label}`), {
    past: history.past.slice(0, -1),
    future: [...history.future, entry],
  });
}

/** Makes the latest undone change again. Null when there is nothing to redo. */
export function redo(state: StoreState, history: History): Travel | null {
  const entry = history.future.at(-1);
  if (!entry) return null;
  return travel(state, entry.after, notify(REDO_TITLE, `Redone: ${entry.label}`), {
    past: [...history.past, entry],
    future: history.future.slice(0, -1),
  });
}
