import type { TaskContextValue } from '../../store/types';
import { fitInDay } from '../../store/scheduleDay';
import { MINUTE_MS, DEFAULT_DURATION_MINUTES } from '../schedule/geometry';
import { isBlockPayload, isInstant, isRowPayload, isSlotPayload, nonEmptyText, parseSlotId, payloadFieldsOf, slotStart } from './payload';
import type { DragNode } from './dragSession';

export type DropOperations = Pick<TaskContextValue, 'reorderBrainDumpTasks' | 'scheduleTask' | 'moveScheduledTask'>;

export type DropLogger = Pick<Console, 'log' | 'warn' | 'error'>;

/** A new block lasts the default length and ends by 20:00, where the drop preview showed it. */
function newBlockAt(start: Date): { start: Date; end: Date } {
  const { startMs, endMs } = fitInDay(start, DEFAULT_DURATION_MINUTES * MINUTE_MS);
  return { start: new Date(startMs), end: new Date(endMs) };
}

/**
 * Turns a finished drag into one store call: a list row on a list row
 * reorders, a list row on a slot schedules, a block on a slot moves. Every
 * rejected drop changes nothing and is reported on the console.
 */
export function handleDragEnd(
  item: DragNode | null | undefined,
  target: DragNode | null | undefined,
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

  const over = target.data;
  if (isRowPayload(item?.data) && item.data.source === 'braindump' && isRowPayload(over) && over.source === 'braindump') {
    logger.log('Reordering brain dump tasks', { activeId: item.data.taskId, overId: over.taskId });
    ops.reorderBrainDumpTasks(item.data.taskId, over.taskId);
    return;
  }

  if (!over) {
    logger.log('Drop target is not valid or missing data.');
    return;
  }

  const { date: targetDate, timeBlockId: targetTimeBlockId } = payloadFieldsOf(over);
  logger.log('Drop target data:', { targetDate, targetTimeBlockId });
  if (!isSlotPayload(over)) {
    const named = isInstant(targetDate) && nonEmptyText(targetTimeBlockId);
    logger.log(named ? 'Invalid timeBlockId format.' : 'Drop target missing required date or timeBlockId.');
    return;
  }
  // The guard has checked that the identifier names a slot.
  const slot = parseSlotId(over.timeBlockId)!;
  const start = slotStart(over.date, slot);

  if (!item || typeof item.id !== 'string') {
    logger.warn('Invalid draggable item:', item);
    return;
  }

  const source = payload.source;
  if (source === 'scheduledTask') {
    if (!isBlockPayload(item.data)) {
      logger.error(
        nonEmptyText(payload.instanceId) ? 'Unreadable time block:' : 'Missing instance ID for moving scheduled task:',
        item.data,
      );
      return;
    }
    logger.log('Moving scheduled task', { instanceId: item.data.instanceId, slot: over.timeBlockId });
    ops.moveScheduledTask(item.data.instanceId, start);
    return;
  }

  if (source === 'braindump') {
    if (!isRowPayload(item.data)) {
      logger.error('Missing task ID for brain dump task:', item.data);
      return;
    }
    const block = newBlockAt(start);
    logger.log('Scheduling task', { taskId: item.data.taskId, start: block.start.toString() });
    ops.scheduleTask(item.data.taskId, block.start, block.end);
    return;
  }

  // Items from before payloads had a source are known by their identifiers.
  if (item.id.startsWith('goal-') || item.id.startsWith('brain-')) {
    const block = newBlockAt(start);
    logger.log('Scheduling task', { taskId: item.id, start: block.start.toString() });
    ops.scheduleTask(item.id, block.start, block.end);
    return;
  }

  logger.warn('Unknown draggable item type or source:', item);
}
