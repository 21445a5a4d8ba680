import type { Instant, TaskContextValue } from './types';
import { newUuid } from './ids';
import { raiseNotification } from './notifications';
import { loadState, serializeListSized } from './persistence';
import { storedBytes } from './usage';
import { UsageMeter } from './usageMeter';
import { indexedDbSetAside, type SetAsideStore } from './setAside';
import { SetAsideGate } from './setAsideGate';
import { isCompleted } from './tasks';
import * as ops from './operations';
import * as history from './history';
import { valueStore, type ExternalStore, type ValueStore } from './externalStore';
import {
  LAST_CHECK_DAY_KEY,
  type Clock,
  type Effect,
  type SavedKey,
  type Outcome,
  type StorageLike,
  type StoreState,
} from './state';

/** Period of the day-change check. */
export const DAY_CHECK_PERIOD_MS = 60_000;

export const SAVE_FAILED_TITLE = 'Changes not saved';
export const SAVE_FAILED_DESCRIPTION = 'Your storage is full; the latest change could not be saved.';
export const SET_ASIDE_TITLE = 'Saved tasks set aside';
export const SET_ASIDE_DESCRIPTION = 'Some saved tasks could not be read and were kept aside.';
export const NEARLY_FULL_TITLE = 'Storage nearly full';
export const NEARLY_FULL_DESCRIPTION = 'Remove tasks you no longer need to keep room for new ones.';

type Write = { value: string; bytes?: number };
type Notice = Pick<Extract<Effect, { type: 'notify' }>, 'title' | 'description' | 'variant'>;

const SAVE_FAILED: Notice = { title: SAVE_FAILED_TITLE, description: SAVE_FAILED_DESCRIPTION, variant: 'destructive' };
const SET_ASIDE: Notice = { title: SET_ASIDE_TITLE, description: SET_ASIDE_DESCRIPTION, variant: 'destructive' };
const NEARLY_FULL: Notice = { title: NEARLY_FULL_TITLE, description: NEARLY_FULL_DESCRIPTION, variant: 'destructive' };

export const systemClock: Clock = { now: () => Date.now() };

export interface TaskStoreDeps {
  notify?: typeof raiseNotification;
  console?: Pick<Console, 'error' | 'warn'>;
  newId?: () => string;
  /** Where unreadable stored data is kept; the origin's IndexedDB by default. */
  setAside?: SetAsideStore;
  /** Told of the plan as it stands just before a rollover clears the finished work. */
  beforeRollover?: (state: StoreState) => void;
}

/** What the state holds under a key, in its stored form. */
function storedForm(state: StoreState, key: SavedKey): Write {
  return key === LAST_CHECK_DAY_KEY ? { value: state.rememberedDay } : serializeListSized(state[key]);
}

/** The operations the views call, without the lists. */
export type TaskOperations = Omit<TaskContextValue, 'brainDumpTasks' | 'goalTasks' | 'scheduledTasks'>;

/**
 * Carries out the store's steps against real storage and timers: holds the
 * latest state, writes what a step changed, raises its notifications, and
 * runs the day-change check while started. Every operation acts on the state
 * left by the one before, even within one event.
 */
export class TaskStore implements ExternalStore<StoreState> {
  private readonly current: ValueStore<StoreState>;
  private readonly gate: SetAsideGate;
  private readonly usage = new UsageMeter();
  private nearlyFullReported = false;
  /** Keys whose latest value could not be written; retried with the next write. */
  private readonly unsaved = new Set<SavedKey>();
  /** Notifications raised after a delay (a step's confirmation), dropped by undo, redo and stop. */
  private readonly delayedNotices = new Set<ReturnType<typeof setTimeout>>();
  private dayTimer: ReturnType<typeof setInterval> | undefined;
  private loadReports: Effect[];
  private dayStored: boolean;
  private readonly notify: typeof raiseNotification;
  private readonly log: Pick<Console, 'error' | 'warn'>;
  private readonly newId: () => string;
  private readonly beforeRollover: (state: StoreState) => void;
  /** The user's changes in this session, for undo and redo. Not stored. */
  private history: history.History = history.EMPTY_HISTORY;

  readonly operations: TaskOperations;

  constructor(
    private readonly storage: StorageLike,
    private readonly clock: Clock = systemClock,
    deps: TaskStoreDeps = {},
  ) {
    this.notify = deps.notify ?? raiseNotification;
    this.log = deps.console ?? console;
    this.newId = deps.newId ?? (() => newUuid());
    this.beforeRollover = deps.beforeRollover ?? (() => {});
    const loaded = loadState(storage, clock.now());
    this.current = valueStore(loaded.state);
    this.loadReports = loaded.effects;
    this.dayStored = loaded.dayStored;
    this.gate = new SetAsideGate({
      store: deps.setAside ?? indexedDbSetAside(),
      storage,
      log: this.log,
      loaded,
      removed: (key) => this.usage.record(key, 0),
      kept: (found) => this.afterSetAside(found),
      failed: (firstAttempt, blocking) => {
        // A change made meanwhile to a list still closed is not saved, which
        // the user is told from the second failure on.
        if (!this.started || !blocking) return;
        if (!firstAttempt) this.raise(SAVE_FAILED);
        else if (this.gate.claimReport()) this.raise(SET_ASIDE);
      },
    });

    // Every operation is a change the user can take back, named for the history.
    const step =
      <A extends unknown[]>(
        fn: (s: StoreState, ctx: ops.StepContext, ...args: A) => Outcome,
        label: string | ((after: StoreState, ...args: A) => string),
      ) =>
      (...args: A): void => {
        const before = this.state;
        const outcome = fn(before, this.context(), ...args);
        const name = typeof label === 'string' ? label : label(outcome.state, ...args);
        this.history = history.record(this.history, name, before, outcome.state);
        this.apply(outcome);
      };
    const completion = (list: 'brainDumpTasks' | 'goalTasks', noun: string) => (after: StoreState, taskId: string) =>
      isCompleted(after[list].find((t) => t.id === taskId) ?? {}) ? `Complete ${noun}` : `Uncomplete ${noun}`;
    this.operations = {
      addBrainDumpTask: step(ops.addBrainDumpTask, 'Add task'),
      addGoalTask: step(ops.addGoalTask, 'Add goal'),
      removeTask: step(ops.removeTask, 'Delete task'),
      scheduleTask: step(ops.scheduleTask, 'Schedule task') as (taskId: string, start: Instant, end: Instant, duration?: number) => void,
      moveScheduledTask: step(ops.moveScheduledTask, 'Move block'),
      unscheduleTask: step(ops.unscheduleTask, 'Unschedule block'),
      expandTaskDuration: step(ops.expandTaskDuration, 'Resize block'),
      getTaskById: (taskId: string) => ops.getTaskById(this.state, taskId),
      convertBrainDumpToGoal: step(ops.convertBrainDumpToGoal, 'Convert to goal'),
      toggleGoalCompletion: step(ops.toggleGoalCompletion, completion('goalTasks', 'goal')),
      toggleBrainDumpCompletion: step(ops.toggleBrainDumpCompletion, completion('brainDumpTasks', 'task')),
      clearAllTasks: step((s: StoreState) => ops.clearAllTasks(s), 'Clear All'),
      updateTask: step(ops.updateTask, 'Edit task'),
      reorderBrainDumpTasks: step(ops.reorderBrainDumpTasks, 'Reorder tasks'),
      restorePlan: step(ops.restorePlan, 'Restore plan'),
      undo: () => this.travel(history.undo(this.state, this.history)),
      redo: () => this.travel(history.redo(this.state, this.history)),
    };
  }

  private travel(travel: history.Travel | null): Date[] {
    if (!travel) return [];
    this.history = travel.history;
    // A duration confirmation still pending would replace the one notification
    // that names what was undone or redone.
    this.dropDelayedNotices();
    this.apply(travel.outcome);
    return travel.days;
  }

  private dropDelayedNotices(): void {
    for (const timer of this.delayedNotices) clearTimeout(timer);
    this.delayedNotices.clear();
  }

  /** Raises a notification at once, or `delayMs` later unless dropped by then. */
  private raise({ title, description, variant }: Notice, delayMs = 0): void {
    if (delayMs === 0) {
      this.notify(title, description, variant);
      return;
    }
    const timer = setTimeout(() => {
      this.delayedNotices.delete(timer);
      this.notify(title, description, variant);
    }, delayMs);
    this.delayedNotices.add(timer);
  }

  private context(): ops.StepContext {
    return { now: this.clock.now(), newId: this.newId };
  }

  private get state(): StoreState {
    return this.current.getSnapshot();
  }

  getSnapshot = (): StoreState => this.state;

  /** Listeners are told after a step that changed the state, once its writes are done. */
  subscribe = (listener: (state: StoreState) => void): (() => void) => this.current.subscribe(listener);

  get started(): boolean {
    return this.dayTimer !== undefined;
  }

  /**
   * Brings the store to life: reports what could not be read and sets it
   * aside, writes the three lists as loaded (a list with unreadable data once
   * that data is kept), runs the first day-change check and starts its
   * period. Starting again after stop() repeats the writes and the check.
   */
  start(): void {
    if (this.started) return;
    this.usage.measure(this.storage);
    this.gate.keep();
    const reports = this.loadReports;
    this.loadReports = [];
    this.apply({ state: this.state, effects: [...reports, ...ops.creationWrites(this.dayStored)] });
    this.dayStored = true;
    this.startDayTimer();
    this.checkDay();
  }

  /** Stops the day-change check and drops confirmations not yet raised. */
  stop(): void {
    if (this.dayTimer !== undefined) clearInterval(this.dayTimer);
    this.dayTimer = undefined;
    this.dropDelayedNotices();
  }

  private startDayTimer(): void {
    if (this.dayTimer !== undefined) clearInterval(this.dayTimer);
    this.dayTimer = setInterval(() => this.checkDay(), DAY_CHECK_PERIOD_MS);
  }

  /** Runs the day-change check now; a rollover restarts the check's period. */
  checkDay(): void {
    const outcome = ops.checkDayChange(this.state, this.clock.now());
    if (!outcome.rolledOver) return;
    this.beforeRollover(this.state);
    // The day's finished work is gone for good: nothing from before the
    // rollover can be undone or redone into the new day.
    this.history = history.EMPTY_HISTORY;
    this.apply(outcome);
    if (this.started) this.startDayTimer();
  }

  private apply(outcome: Outcome): void {
    const changed = outcome.state !== this.state;
    const notifications: Extract<Effect, { type: 'notify' }>[] = [];
    const writes = new Map<SavedKey, Write>();
    for (const effect of outcome.effects) {
      if (effect.type === 'save') writes.set(effect.key, storedForm(outcome.state, effect.key));
      else if (effect.type === 'console') this.log[effect.level](...effect.args);
      else notifications.push(effect);
    }
    const saved = this.write(writes, outcome.state);
    if (changed) this.current.set(outcome.state);
    if (!saved) {
      // A change that could not be kept is not confirmed as done.
      this.raise(SAVE_FAILED);
      return;
    }
    for (const n of notifications) this.raise(n, n.delayMs);
    // After the step's own confirmation, so that it is the one left showing.
    this.warnIfNearlyFull(Math.max(0, ...notifications.map((n) => n.delayMs ?? 0)));
  }

  /**
   * Tells the user once per session when storage first passes the share of
   * the quota, while there is still room to act. While unreadable data is
   * being set aside, storage is about to shrink, so nothing is said then.
   */
  private warnIfNearlyFull(delayMs = 0): void {
    if (this.nearlyFullReported || this.gate.keeping || !this.usage.nearlyFull) return;
    this.nearlyFullReported = true;
    this.raise(NEARLY_FULL, delayMs);
  }

  /** Once unreadable data is kept: the lists held back are written and the user is told once. */
  private afterSetAside(found: boolean): void {
    if (!this.started) return;
    const saved = this.write(new Map(), this.state);
    if (found && this.gate.claimReport()) this.raise(SET_ASIDE);
    if (!saved) this.raise(SAVE_FAILED);
    else this.warnIfNearlyFull();
  }

  /** Settles once the latest attempt to set unreadable data aside has ended, kept or not. */
  whenSetAside(): Promise<void> {
    return this.gate.settled();
  }

  /** Writes the values, plus any earlier value of `state` that failed. False when a write was refused. */
  private write(writes: Map<SavedKey, Write>, state: StoreState): boolean {
    if (writes.size === 0 && this.unsaved.size === 0) return true;
    for (const key of this.unsaved) {
      if (!writes.has(key)) {
        writes.set(key, storedForm(state, key));
      }
    }
    let ok = true;
    for (const [key, { value, bytes }] of writes) {
      if (this.gate.closes(key)) {
        // Written once its unreadable data is kept; a failed set-aside is tried again.
        this.unsaved.add(key);
        this.gate.retryIfFailed();
        continue;
      }
      try {
        this.storage.setItem(key, value);
        this.unsaved.delete(key);
        this.usage.record(key, storedBytes(key) + (bytes ?? storedBytes(value)));
      } catch (error) {
        ok = false;
        this.unsaved.add(key);
        this.log.error(`Could not save "${key}":`, error);
      }
    }
    return ok;
  }
}
