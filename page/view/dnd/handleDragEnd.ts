import { addMinutes, set, subMinutes } from 'date-fns';
import type { TaskContextValue } from '../../store/types';
import { scheduleEndOfDay } from '../../store/scheduleDay';
import { DEFAULT_DURATION_MINUTES } from '../schedule/geometry';
import { nonEmptyText, parseSlotId, payloadFieldsOf } from './payload';

/**
 * The dragged item as the drag context hands it over: its identifier and
 * payload (one of ours, though the router checks every key it reads).
 */
export interface DraggedItem {
  id: unknown;
  data?: object | null;
}

/** The drop target under the item when it was released. */
export interface DropTarget {
  id: unknown;
  data?: object | null;
}

export type DropOperations = Pick<TaskContextValue, 'reorderBrainDumpTasks' | 'scheduleTask' | 'moveScheduledTask'>;

export type DropLogger = Pick<Console, 'log' | 'warn' | 'error'>;

/** The day a slot's `date` names; one that reads as no valid day counts as missing. */
function validDay(value: unknown): Date | null {
  const day = value instanceof Date || typeof value === 'number' || typeof value === 'string' ? new Date(value) : null;
  return day && !Number.isNaN(day.getTime()) ? day : null;
}

/**
 * A new block lasts the default length; one that would end after 20:00 is
 * moved earlier so that it ends at 20:00, where the drop preview showed it.
 */
function withinDay(start: Date): { start: Date; end: Date } {
  const end = addMinutes(start, DEFAULT_DURATION_MINUTES);
  const limit = new Date(scheduleEndOfDay(start));
  if (end.getTime() > limit.getTime()) {
    return { start: subMinutes(limit, DEFAULT_DURATION_MINUTES), end: limit };
  }
  return { start, end };
}

/**
 * Turns a finished drag into one store call: a list row on a list row
 * reorders, a list row on a slot schedules, a block on a slot moves. Every
 * rejected drop changes nothing and is reported on the console.
 */
export function handleDragEnd(
  item: DraggedItem | null | undefined,
  target: DropTarget | null | undefined,
  ops: DropOperations,
  logger: DropLogger = console,
): void {
  const payload = payloadFieldsOf(item?.data);
  logger.log('Drag end event:', {
    active: item ? { id: item.id, data: item.data } : null,
    over: target ? { id: target.id, data: target.data } : null,
  });

  if (!target) {
    logger.log('No drop target detected');
    return;
  }

  if (payload.source === 'braindump' && payloadFieldsOf(target.data).source === 'braindump') {
    logger.log('Reordering brain dump tasks', { activeId: item?.id, overId: target.id });
    ops.reorderBrainDumpTasks(String(item?.id), String(target.id));
    return;
  }

  if (!target.data) {
    logger.log('Drop target is not valid or missing data.');
    return;
  }

  const { date: targetDate, timeBlockId: targetTimeBlockId } = payloadFieldsOf(target.data);
  logger.log('Drop target data:', { targetDate, targetTimeBlockId });
  const day = validDay(targetDate);
  if (!day || targetTimeBlockId == null || targetTimeBlockId === '') {
    logger.log('Drop target missing required date or timeBlockId.');
    return;
  }

  const slot = parseSlotId(targetTimeBlockId);
  if (!slot) {
    logger.log('Invalid timeBlockId format.');
    return;
  }
  const start = set(day, { hours: slot.hour, minutes: slot.minute, seconds: 0, milliseconds: 0 });

  if (!item || typeof item.id !== 'string') {
    logger.warn('Invalid draggable item:', item);
    return;
  }

  const source = payload.source;
  if (source === 'scheduledTask') {
    const instanceId = payload.instanceId;
    if (!nonEmptyText(instanceId)) {
      logger.error('Missing instance ID for moving scheduled task:', item.data);
      return;
    }
    logger.log('Moving scheduled task', { instanceId, slot: targetTimeBlockId });
    ops.moveScheduledTask(instanceId, start);
    return;
  }

  if (source === 'braindump') {
    const taskId = payload.taskId;
    if (!nonEmptyText(taskId)) {
      logger.error('Missing task ID for brain dump task:', item.data);
      return;
    }
    const block = withinDay(start);
    logger.log('Scheduling task', { taskId, start: block.start.toString() });
    ops.scheduleTask(taskId, block.start, block.end);
    return;
  }

  if (item.id.startsWith('goal-') || item.id.startsWith('brain-')) {
    const block = withinDay(start);
    logger.log('Scheduling task', { taskId: item.id, start: block.start.toString() });
    ops.scheduleTask(item.id, block.start, block.end);
    return;
  }

  logger.warn('Unknown draggable item type or source:', item);
}
