import type { Task, TimeBlock } from '../../store/types';

// What each draggable item and drop target of the page publishes to the drag
// context, built and read only here. Rows and blocks are told apart by
// `source`, the key the drop router branches on; a slot carries none.

/** A row of the task list: "goals" for a goal, "braindump" for any other task. */
export interface RowPayload {
  source: 'braindump' | 'goals';
  taskId: string;
  content: string;
}

/** A time block on the schedule, with its times and a summary of its task. */
export interface BlockPayload {
  source: 'scheduledTask';
  instanceId: string;
  taskId: string;
  startTime: Date;
  endTime: Date;
  startTimeMs: number;
  endTimeMs: number;
  task: { content: string; isGoal?: boolean; completed?: boolean };
}

/** A quarter-hour slot of the schedule: the shown day and the slot's identifier. */
export interface SlotPayload {
  source?: undefined;
  date: Date;
  timeBlockId: string;
}

export type DragPayload = RowPayload | BlockPayload | SlotPayload;

/**
 * Any payload's keys with nothing known of their values: how the drop router
 * reads what it was handed, so that a payload missing a key is reported
 * rather than trusted.
 */
export type UncheckedPayload = { readonly [K in keyof RowPayload | keyof BlockPayload | keyof SlotPayload]?: unknown };

export function payloadFieldsOf(data: unknown): UncheckedPayload {
  return typeof data === 'object' && data !== null ? data : {};
}

/** A slot's identifier: "time-" followed by the hour and the minute, unpadded ("time-9-0", "time-13-45"). */
export function slotId(hour: number, minute: number): string {
  return `time-${hour}-${minute}`;
}

const SLOT_ID = /time-(\d+)-(\d+)/;

/** The instant a slot at `hour`:`minute` starts on `day`'s local date: where a drop lands and its preview shows it. */
export function slotStart(day: Date, { hour, minute }: { hour: number; minute: number }): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, minute);
}

/**
 * The hour and minute that a slot identifier names; the first "time-H-M" in
 * the text counts, wherever it stands. Null when the text holds none.
 */
export function parseSlotId(text: unknown): { hour: number; minute: number } | null {
  const match = SLOT_ID.exec(String(text ?? ''));
  return match ? { hour: parseInt(match[1], 10), minute: parseInt(match[2], 10) } : null;
}

export function rowPayload(task: Pick<Task, 'id' | 'content' | 'isGoal'>): RowPayload {
  return { source: task.isGoal ? 'goals' : 'braindump', taskId: task.id, content: task.content };
}

/** `start` and `end` are the block's times as drawn (its date-times, or ones built from its milliseconds). */
export function blockPayload(
  block: Pick<TimeBlock, 'instanceId'> & { task: Pick<Task, 'id' | 'content' | 'isGoal' | 'completed'> },
  start: Date,
  end: Date,
): BlockPayload {
  const { task } = block;
  return {
    source: 'scheduledTask',
    instanceId: block.instanceId,
    taskId: task.id,
    startTime: start,
    endTime: end,
    startTimeMs: start.getTime(),
    endTimeMs: end.getTime(),
    task: { content: task.content, isGoal: task.isGoal, completed: task.completed },
  };
}

export function slotPayload(day: Date, hour: number, minute: number): SlotPayload {
  return { date: new Date(day.getTime()), timeBlockId: slotId(hour, minute) };
}

const isText = (value: unknown): value is string => typeof value === 'string';
/** A text with at least one character: what every identifier in a payload must be. */
export const nonEmptyText = (value: unknown): value is string => isText(value) && value.length > 0;
/** A date-time that names a real instant. */
export const isInstant = (value: unknown): value is Date => value instanceof Date && !Number.isNaN(value.getTime());

export function isRowPayload(data: unknown): data is RowPayload {
  const p = payloadFieldsOf(data);
  return (p.source === 'braindump' || p.source === 'goals') && nonEmptyText(p.taskId) && isText(p.content);
}

export function isBlockPayload(data: unknown): data is BlockPayload {
  const p = payloadFieldsOf(data);
  const task = payloadFieldsOf(p.task);
  return (
    p.source === 'scheduledTask' &&
    nonEmptyText(p.instanceId) &&
    isText(p.taskId) &&
    isInstant(p.startTime) &&
    isInstant(p.endTime) &&
    p.startTimeMs === p.startTime.getTime() &&
    p.endTimeMs === p.endTime.getTime() &&
    isText(task.content)
  );
}

export function isSlotPayload(data: unknown): data is SlotPayload {
  const p = payloadFieldsOf(data);
  return p.source === undefined && isInstant(p.date) && isText(p.timeBlockId) && parseSlotId(p.timeBlockId) !== null;
}
