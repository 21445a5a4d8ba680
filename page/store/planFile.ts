import { adoptReadableBlock, adoptReadableTask, isReadableBlock, isReadableTask, serializeList } from './persistence';
import { LIST_KEYS, type ListKey, type StoreState } from './state';
import type { Task, TimeBlock } from './types';

/**
 * The plan as a file of the user's own (daily backups, Export Plan…): one JSON
 * object naming its format and version, when it was saved and the day it is
 * of, and each list exactly as its stored key holds it, parsed. Writing the
 * lists back gives the stored text they came from, character for character.
 */
export const PLAN_FORMAT = 'dayloft-plan';
export const PLAN_VERSION = 1;

/** The three lists of a plan, as the store holds them. */
export type PlanLists = Pick<StoreState, ListKey>;

export interface PlanFile {
  /** Epoch milliseconds of the save. */
  savedAt: number;
  /** The day text of the plan's day ("Mon Dec 14 2026"). */
  day: string;
  lists: PlanLists;
}

export type PlanFileReading = { ok: true; plan: PlanFile } | { ok: false; reason: string };

/**
 * The file's text: the stored form of each list placed as it is, so that no
 * record is serialised again (each one's text is cached) and a plan of
 * thousands of blocks is one join.
 */
export function planFileText(state: StoreState, savedAt: number): string {
  const head = `{"format":${JSON.stringify(PLAN_FORMAT)},"version":${PLAN_VERSION},"savedAt":${savedAt},"day":${JSON.stringify(state.rememberedDay)}`;
  return `${head}${LIST_KEYS.map((key) => `,${JSON.stringify(key)}:${serializeList(state[key])}`).join('')}}`;
}

/** Whether each list holds something, in the order of the plan file's lists. */
export function listsHeld(lists: PlanLists): boolean[] {
  return LIST_KEYS.map((key) => lists[key].length > 0);
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function entries(count: number): string {
  return count === 1 ? '1 entry' : `${count} entries`;
}

/**
 * Why records sharing an id refuse a file, or null when every id is unique:
 * the store finds a task (or a block) by its id, so of two that share one, a
 * deletion takes both. `what` names the records ("tasks").
 */
function sharedIds(ids: readonly string[], what: string): string | null {
  const counts = new Map<string, number>();
  for (const id of ids) counts.set(id, (counts.get(id) ?? 0) + 1);
  const shared = [...counts.values()].filter((n) => n > 1);
  if (shared.length === 0) return null;
  const records = shared.reduce((sum, n) => sum + n, 0);
  return shared.length === 1 ? `it holds ${records} ${what} with the same id` : `it holds ${records} ${what} that share their id with another`;
}

/**
 * Reads a plan file completely before anything is done with it. A file is
 * taken whole or not at all: anything the store's loader would set aside, and
 * records sharing an id, refuse it, with the reason in words for the user.
 */
export function readPlanFile(text: string): PlanFileReading {
  const refuse = (reason: string): PlanFileReading => ({ ok: false, reason });
  let parsed: unknown;
  try {
    // A byte-order mark that some editors write first is not part of the JSON.
    parsed = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  } catch {
    return refuse('it is not valid JSON');
  }
  if (!isObject(parsed) || parsed.format !== PLAN_FORMAT) return refuse('it is not a Dayloft plan file');
  const file = parsed;
  const version = file.version;
  if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) {
    return refuse('it has no valid format version');
  }
  if (version > PLAN_VERSION) return refuse(`it was saved by a newer version of Dayloft (format version ${version})`);
  const { day, savedAt } = file;
  if (typeof day !== 'string' || day === '') return refuse('it does not say which day it is of');
  if (typeof savedAt !== 'number' || !Number.isFinite(savedAt)) return refuse('it does not say when it was saved');
  for (const key of LIST_KEYS) {
    const list = file[key];
    if (!Array.isArray(list)) return refuse(`its "${key}" is not a list`);
    const readable = key === 'scheduledTasks' ? isReadableBlock : isReadableTask;
    const unreadable = list.filter((element) => !readable(element)).length;
    if (unreadable > 0) return refuse(`its "${key}" holds ${entries(unreadable)} that cannot be read`);
  }
  const records = (key: ListKey) => file[key] as Record<string, unknown>[];
  // Tasks and goals are one set of ids; a block carries its task's id and is
  // known by an instance id of its own.
  const shared =
    sharedIds([...records('brainDumpTasks'), ...records('goalTasks')].map((t) => t.id as string), 'tasks') ??
    sharedIds(records('scheduledTasks').map((b) => b.instanceId as string), 'scheduled blocks');
  if (shared) return refuse(shared);
  return {
    ok: true,
    plan: {
      savedAt,
      day,
      lists: {
        brainDumpTasks: records('brainDumpTasks').map(adoptReadableTask) as readonly Task[],
        goalTasks: records('goalTasks').map(adoptReadableTask) as readonly Task[],
        scheduledTasks: records('scheduledTasks').map(adoptReadableBlock) as readonly TimeBlock[],
      },
    },
  };
}

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** The confirmation's question: what will replace what. */
export function restoreQuestion(plan: PlanFile): string {
  const { brainDumpTasks, goalTasks, scheduledTasks } = plan.lists;
  const tasks = count(brainDumpTasks.length, 'task', 'tasks');
  const blocks = count(scheduledTasks.length, 'scheduled block', 'scheduled blocks');
  // Goals are named only when the file holds some: no view of the planner shows a list of them.
  const contents = goalTasks.length === 0 ? `${tasks} and ${blocks}` : `${tasks}, ${count(goalTasks.length, 'goal', 'goals')} and ${blocks}`;
  return `Replace your plan with the one from ${plan.day}? It has ${contents}.`;
}

export const RESTORE_REFUSED_TITLE = 'Plan not restored';

/** The one notification of a refused file: the file's name and the reason; nothing has changed. */
export function restoreRefusal(fileName: string, reason: string): { title: string; description: string } {
  return { title: RESTORE_REFUSED_TITLE, description: `“${fileName}” was not restored: ${reason}. Your plan is unchanged.` };
}
