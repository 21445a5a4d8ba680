import type { Instant, ScheduledTaskCopy, Task, TimeBlock } from './types';
import { makeTimeBlock } from './timeBlocks';
import { isCompleted } from './tasks';
import { dayText, isValidInstant, toMs } from './time';
import { fitInDay } from './scheduleDay';
import { LAST_CHECK_DAY_KEY, LIST_KEYS, type Effect, type ListKey, type Outcome, type SavedKey, type StoreState } from './state';

/** Most goals the user may hold, completed ones included. */
export const GOAL_LIMIT = 3;
/** Delay of the confirmation of a duration change. */
export const DURATION_CONFIRMATION_DELAY_MS = 100;

/** What a step needs from outside: the current instant and fresh task ids. */
export interface StepContext {
  now: number;
  newId(): string;
}

export function notify(title: string, description: string, delayMs?: number): Effect {
  return delayMs === undefined
    ? { type: 'notify', title, description, variant: 'default' }
    : { type: 'notify', title, description, variant: 'default', delayMs };
}

function consoleError(...args: unknown[]): Effect {
  return { type: 'console', level: 'error', args };
}

/** Saving each of the keys, in order. */
function saves(keys: readonly SavedKey[]): Effect[] {
  return keys.map((key) => ({ type: 'save', key }));
}

/**
 * Finishes a step: every list that is a new value is saved whole, followed
 * by the step's other effects.
 */
export function commit(prev: StoreState, next: StoreState, ...effects: Effect[]): Outcome {
  return { state: next, effects: [...saves(LIST_KEYS.filter((key) => next[key] !== prev[key])), ...effects] };
}

function unchanged(state: StoreState, ...effects: Effect[]): Outcome {
  return { state, effects };
}

/** Maps a list, returning the same array when no element changed. */
function mapChanged<T>(list: readonly T[], fn: (item: T) => T): readonly T[] {
  let out: T[] | null = null;
  for (let i = 0; i < list.length; i++) {
    const item = list[i];
    const mapped = fn(item);
    if (mapped !== item && out === null) out = list.slice(0, i);
    if (out !== null) out.push(mapped);
  }
  return out ?? list;
}

/** Filters a list, returning the same array when nothing is dropped. */
function filterChanged<T>(list: readonly T[], keep: (item: T) => boolean): readonly T[] {
  const out = list.filter(keep);
  return out.length === list.length ? list : out;
}

/** An instant argument that cannot be stored is refused rather than stored as null. */
function invalidInstant(state: StoreState, value: Instant): Outcome {
  return unchanged(state, consoleError('Invalid time:', value));
}

export function addBrainDumpTask(state: StoreState, ctx: StepContext, content: string): Outcome {
  const task: Task = { id: ctx.newId(), content, createdAtMs: ctx.now };
  return commit(state, { ...state, brainDumpTasks: [...state.brainDumpTasks, task] });
}

export function addGoalTask(state: StoreState, ctx: StepContext, content: string): Outcome {
  // Member order of a goal added directly: id, content, isGoal, createdAtMs.
  const goal: Task = { id: ctx.newId(), content, isGoal: true, createdAtMs: ctx.now };
  return commit(state, { ...state, goalTasks: [...state.goalTasks, goal] });
}

export function removeTask(state: StoreState, _ctx: StepContext, taskId: string): Outcome {
  return commit(
    state,
    {
      ...state,
      brainDumpTasks: filterChanged(state.brainDumpTasks, (t) => t.id !== taskId),
      goalTasks: filterChanged(state.goalTasks, (t) => t.id !== taskId),
      scheduledTasks: filterChanged(state.scheduledTasks, (b) => b.task.id !== taskId),
    },
    notify('Task removed', 'The task has been removed'),
  );
}

export function scheduleTask(
  state: StoreState,
  ctx: StepContext,
  taskId: string,
  start: Instant,
  end: Instant,
  duration = 1,
): Outcome {
  const task = state.brainDumpTasks.find((t) => t.id === taskId) ?? state.goalTasks.find((t) => t.id === taskId);
  if (!task) return unchanged(state, consoleError('Task not found:', taskId));
  if (!isValidInstant(toMs(start))) return invalidInstant(state, start);
  if (!isValidInstant(toMs(end))) return invalidInstant(state, end);
  const instanceId = `${taskId}-${ctx.now}`;
  const copy: ScheduledTaskCopy = { ...task, duration, instanceId };
  const block = makeTimeBlock(copy, start, end, instanceId);
  return commit(
    state,
    { ...state, scheduledTasks: [...state.scheduledTasks, block] },
    notify('Task scheduled', 'Task scheduled successfully'),
  );
}

function withTimes(block: TimeBlock, startTimeMs: number, endTimeMs: number): TimeBlock {
  // Spreading keeps the block's member order for its stored form.
  return { ...block, startTimeMs, endTimeMs, startTime: new Date(startTimeMs), endTime: new Date(endTimeMs) };
}

function replaceAt<T>(list: readonly T[], index: number, item: T): T[] {
  const out = list.slice();
  out[index] = item;
  return out;
}

export function moveScheduledTask(state: StoreState, _ctx: StepContext, instanceId: string, newStart: Instant): Outcome {
  const index = state.scheduledTasks.findIndex((b) => b.instanceId === instanceId);
  if (index < 0) return unchanged(state, consoleError('Time block not found for instance:', instanceId));
  const askedMs = toMs(newStart);
  if (!isValidInstant(askedMs)) return invalidInstant(state, newStart);
  const block = state.scheduledTasks[index];
  const { startMs, endMs } = fitInDay(askedMs, block.endTimeMs - block.startTimeMs);
  return commit(
    state,
    { ...state, scheduledTasks: replaceAt(state.scheduledTasks, index, withTimes(block, startMs, endMs)) },
    notify('Task moved', 'Task has been moved to the new time slot'),
  );
}

export function unscheduleTask(state: StoreState, _ctx: StepContext, instanceId: string): Outcome {
  const index = state.scheduledTasks.findIndex((b) => b.instanceId === instanceId);
  if (index < 0) return unchanged(state, consoleError('Time block not found for instance:', instanceId));
  const scheduledTasks = [...state.scheduledTasks.slice(0, index), ...state.scheduledTasks.slice(index + 1)];
  return commit(
    state,
    { ...state, scheduledTasks },
    notify('Task unscheduled', 'The task has been removed from the schedule'),
  );
}

export function expandTaskDuration(state: StoreState, _ctx: StepContext, instanceId: string, newEnd: Instant): Outcome {
  const index = state.scheduledTasks.findIndex((b) => b.instanceId === instanceId);
  if (index < 0) return unchanged(state, consoleError('Task not found for instance:', instanceId));
  const block = state.scheduledTasks[index];
  const endMs = toMs(newEnd);
  if (!isValidInstant(endMs)) return invalidInstant(state, newEnd);
  if (endMs <= block.startTimeMs) {
    return unchanged(
      state,
      consoleError('Invalid end time: End time must be after start time', block.startTime, new Date(endMs)),
    );
  }
  const confirmation = notify('Task updated', 'Task duration has been updated', DURATION_CONFIRMATION_DELAY_MS);
  // The same end again changes nothing that needs writing, but is still confirmed.
  if (endMs === block.endTimeMs) return unchanged(state, confirmation);
  return commit(
    state,
    {
      ...state,
      scheduledTasks: replaceAt(state.scheduledTasks, index, withTimes(block, block.startTimeMs, endMs)),
    },
    confirmation,
  );
}

/** The first task with that id in the task list, then in the goal list. */
export function getTaskById(state: StoreState, taskId: string): Task | undefined {
  return state.brainDumpTasks.find((t) => t.id === taskId) ?? state.goalTasks.find((t) => t.id === taskId);
}

export function convertBrainDumpToGoal(state: StoreState, ctx: StepContext, taskId: string): Outcome {
  if (state.goalTasks.length >= GOAL_LIMIT) {
    return unchanged(state, {
      type: 'notify',
      title: 'Goal limit reached',
      description: 'You can only have 3 main goals. Complete or remove existing goals first.',
      variant: 'destructive',
    });
  }
  const task = state.brainDumpTasks.find((t) => t.id === taskId);
  if (!task) return unchanged(state);
  // Spreading keeps the task's member order: "isGoal" and, when the task had
  // none, "completed" follow its own members.
  const goal: Task = { ...task, id: `goal-${ctx.now}`, isGoal: true, completed: task.completed ?? false };
  return commit(
    state,
    {
      ...state,
      goalTasks: [goal, ...state.goalTasks],
      brainDumpTasks: state.brainDumpTasks.filter((t) => t.id !== taskId),
    },
    notify('Task converted to goal', 'The task has been moved to your goals list'),
  );
}

function toggled<T extends Task>(task: T): T {
  // "completed" keeps its place when present and is appended otherwise. A
  // stored value other than true reads as not done, so it toggles to true.
  return { ...task, completed: !isCompleted(task) };
}

function toggleCompletion(state: StoreState, list: 'brainDumpTasks' | 'goalTasks', taskId: string): Outcome {
  return commit(state, {
    ...state,
    [list]: mapChanged(state[list], (t) => (t.id === taskId ? toggled(t) : t)),
    // Each copy's own flag is negated; copies may disagree with the task.
    scheduledTasks: mapChanged(state.scheduledTasks, (b) => (b.task.id === taskId ? { ...b, task: toggled(b.task) } : b)),
  });
}

export function toggleBrainDumpCompletion(state: StoreState, _ctx: StepContext, taskId: string): Outcome {
  return toggleCompletion(state, 'brainDumpTasks', taskId);
}

export function toggleGoalCompletion(state: StoreState, _ctx: StepContext, taskId: string): Outcome {
  return toggleCompletion(state, 'goalTasks', taskId);
}

export const PLAN_RESTORED_TITLE = 'Plan restored';

/**
 * Replaces the three lists with a plan read from a file, in one step. The
 * remembered day stays: the rollover keeps following the calendar.
 */
export function restorePlan(state: StoreState, _ctx: StepContext, lists: Pick<StoreState, ListKey>, day: string): Outcome {
  return commit(
    state,
    { ...state, brainDumpTasks: lists.brainDumpTasks, goalTasks: lists.goalTasks, scheduledTasks: lists.scheduledTasks },
    notify(PLAN_RESTORED_TITLE, `Your plan from ${day} is back. Press Ctrl+Z to undo.`),
  );
}

export function clearAllTasks(state: StoreState): Outcome {
  const empty = <T>(list: readonly T[]): readonly T[] => (list.length === 0 ? list : []);
  return commit(
    state,
    {
      ...state,
      brainDumpTasks: empty(state.brainDumpTasks),
      goalTasks: empty(state.goalTasks),
      scheduledTasks: empty(state.scheduledTasks),
    },
    notify('All tasks cleared', 'All tasks have been removed'),
  );
}

export function updateTask(state: StoreState, _ctx: StepContext, taskId: string, content: string): Outcome {
  const edit = <T extends Task>(t: T): T => (t.id === taskId && t.content !== content ? { ...t, content } : t);
  return commit(
    state,
    {
      ...state,
      brainDumpTasks: mapChanged(state.brainDumpTasks, edit),
      goalTasks: mapChanged(state.goalTasks, edit),
      scheduledTasks: mapChanged(state.scheduledTasks, (b) => {
        const task = edit(b.task);
        return task === b.task ? b : { ...b, task };
      }),
    },
    notify('Task updated', 'Task content has been updated'),
  );
}

export function reorderBrainDumpTasks(state: StoreState, _ctx: StepContext, activeId: string, overId: string): Outcome {
  const from = state.brainDumpTasks.findIndex((t) => t.id === activeId);
  const to = state.brainDumpTasks.findIndex((t) => t.id === overId);
  if (from < 0 || to < 0 || from === to) return unchanged(state);
  const list = state.brainDumpTasks.slice();
  const [moved] = list.splice(from, 1);
  list.splice(to, 0, moved);
  return commit(state, { ...state, brainDumpTasks: list });
}

/**
 * The day-change check: when the local day differs from the remembered one
 * (in either direction), completed tasks, goals and the blocks of completed
 * task copies are dropped, and the new day is remembered and stored.
 */
export function checkDayChange(state: StoreState, now: number): Outcome & { rolledOver: boolean } {
  const today = dayText(now);
  if (today === state.rememberedDay) return { state, effects: [], rolledOver: false };
  const next: StoreState = {
    brainDumpTasks: filterChanged(state.brainDumpTasks, (t) => !isCompleted(t)),
    goalTasks: filterChanged(state.goalTasks, (t) => !isCompleted(t)),
    scheduledTasks: filterChanged(state.scheduledTasks, (b) => !isCompleted(b.task)),
    rememberedDay: today,
  };
  const { effects } = commit(state, next);
  return {
    state: next,
    effects: [...saves([LAST_CHECK_DAY_KEY]), ...effects],
    rolledOver: true,
  };
}

/**
 * The writes made when the store is created: each list whole, as loaded, and
 * the remembered day when none was stored. Storing it at once means that a
 * user who quits every evening still gets the next start's rollover; without
 * a stored day no start could tell that the day had changed.
 */
export function creationWrites(dayStored: boolean): Effect[] {
  return saves(dayStored ? LIST_KEYS : [...LIST_KEYS, LAST_CHECK_DAY_KEY]);
}
