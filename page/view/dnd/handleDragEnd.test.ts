import { describe, expect, it, vi } from 'vitest';
import { handleDragEnd } from './handleDragEnd';
import type { DragNode } from './dragSession';
import { blockPayload, rowPayload, slotPayload } from './payload';

// The schedule's day: Tuesday 10 March 2026, local time (the view project runs in Europe/Berlin).
const DAY = new Date(2026, 2, 10, 13, 37, 12, 345);
const at = (h: number, m: number) => new Date(2026, 2, 10, h, m, 0, 0).getTime();

const row = (id: string, content = 'Write report'): DragNode => ({ id, data: rowPayload({ id, content }) });
const goalRow = (id: string): DragNode => ({ id, data: rowPayload({ id, content: 'Goal', isGoal: true }) });
const slot = (h: number, m: number): DragNode => ({ id: `time-${h}-${m}`, data: slotPayload(DAY, h, m) });
/** A slot whose date is whatever is given, readable or not. */
const slotDated = (h: number, m: number, date: unknown): DragNode => ({ id: `time-${h}-${m}`, data: { date, timeBlockId: `time-${h}-${m}` } });
const block = (instanceId: string): DragNode => ({
  id: instanceId,
  data: blockPayload({ instanceId, task: { id: 'a', content: 'Call' } }, new Date(at(9, 0)), new Date(at(10, 0))),
});

function run(item: DragNode | null, target: DragNode | null) {
  const ops = { reorderBrainDumpTasks: vi.fn(), scheduleTask: vi.fn(), moveScheduledTask: vi.fn() };
  const logger = { log: vi.fn(), warn: vi.fn(), error: vi.fn() };
  handleDragEnd(item, target, ops, logger);
  const calls = [
    ...ops.reorderBrainDumpTasks.mock.calls.map((a) => ['reorder', ...a]),
    ...ops.scheduleTask.mock.calls.map((a) => ['schedule', a[0], +a[1], +a[2], ...a.slice(3)]),
    ...ops.moveScheduledTask.mock.calls.map((a) => ['move', a[0], +a[1]]),
  ];
  return { calls, logger };
}

describe('handleDragEnd routes a drop to one store call', () => {
  it.each([
    ['row on another row', row('A'), row('C'), ['reorder', 'A', 'C']],
    ['row on itself', row('A'), row('A'), ['reorder', 'A', 'A']],
    ['row on 9:15', row('A'), slot(9, 15), ['schedule', 'A', at(9, 15), at(9, 45)]],
    ['row on 8:00', row('A'), slot(8, 0), ['schedule', 'A', at(8, 0), at(8, 30)]],
    ['row on 19:30', row('A'), slot(19, 30), ['schedule', 'A', at(19, 30), at(20, 0)]],
    ['row on 19:45', row('A'), slot(19, 45), ['schedule', 'A', at(19, 30), at(20, 0)]],
    ['row on 20:00', row('A'), slot(20, 0), ['schedule', 'A', at(19, 30), at(20, 0)]],
    ['block on a slot', block('a-1'), slot(14, 45), ['move', 'a-1', at(14, 45)]],
    ['block on its own start slot', block('a-1'), slot(9, 0), ['move', 'a-1', at(9, 0)]],
    ['block on 19:30 (store keeps it within the day)', block('a-1'), slot(19, 30), ['move', 'a-1', at(19, 30)]],
    ['converted goal id without source', { id: 'goal-1700000000000', data: {} }, slot(10, 0), ['schedule', 'goal-1700000000000', at(10, 0), at(10, 30)]],
    ['legacy brain- id without source', { id: 'brain-7', data: null }, slot(10, 0), ['schedule', 'brain-7', at(10, 0), at(10, 30)]],
    ['slot id found inside a longer text', row('A'), { id: 'x', data: { date: DAY, timeBlockId: 'slot:time-11-15:x' } }, ['schedule', 'A', at(11, 15), at(11, 45)]],
  ] as const)('%s', (_name, item, target, expected) => {
    const { calls, logger } = run(item as DragNode, target as DragNode);
    expect(calls).toEqual([expected]);
    expect(logger.warn).not.toHaveBeenCalled();
    expect(logger.error).not.toHaveBeenCalled();
    expect(logger.log.mock.calls[0][0]).toBe('Drag end event:');
  });

  it('builds the start on the slot date with seconds and milliseconds cleared, whatever the time of the date', () => {
    const { calls } = run(row('A'), slotDated(12, 0, new Date(2026, 2, 10, 23, 59, 59, 999)));
    expect(calls).toEqual([['schedule', 'A', at(12, 0), at(12, 30)]]);
  });
});

describe('handleDragEnd rejects a drop, changes nothing and says why', () => {
  it.each([
    ['nothing under the pointer', row('A'), null, 'log', 'No drop target detected'],
    ['target without data', row('A'), { id: 'time-9-0', data: null }, 'log', 'Drop target is not valid or missing data.'],
    ['block on a list row', block('a-1'), row('B'), 'log', 'Drop target missing required date or timeBlockId.'],
    ['goal row on a list row', goalRow('g'), row('B'), 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot without date', row('A'), { id: 'time-9-0', data: { timeBlockId: 'time-9-0' } }, 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot without timeBlockId', row('A'), { id: 'time-9-0', data: { date: DAY } }, 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot with an unreadable date', row('A'), slotDated(9, 0, 'not a date'), 'log', 'Drop target missing required date or timeBlockId.'],
    // A slot's date is a date-time, as the slots publish it; a number or a text is not taken for one.
    ['slot dated by a number', row('A'), slotDated(9, 0, at(9, 0)), 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot dated by a text', row('A'), slotDated(9, 0, '2026-03-10'), 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot with an invalid date-time', row('A'), slotDated(9, 0, new Date(NaN)), 'log', 'Drop target missing required date or timeBlockId.'],
    ['slot id without numbers', row('A'), { id: 's', data: { date: DAY, timeBlockId: 'time-9' } }, 'log', 'Invalid timeBlockId format.'],
    ['slot id with letters', row('A'), { id: 's', data: { date: DAY, timeBlockId: 'time-nine-15' } }, 'log', 'Invalid timeBlockId format.'],
    ['slot id of another kind', row('A'), { id: 's', data: { date: DAY, timeBlockId: 'slot-9-15' } }, 'log', 'Invalid timeBlockId format.'],
    ['no dragged item', null, slot(9, 0), 'warn', 'Invalid draggable item:'],
    ['item id that is not text', { id: 42, data: { source: 'braindump', taskId: 'x' } }, slot(9, 0), 'warn', 'Invalid draggable item:'],
    ['block without instance id', block(''), slot(9, 0), 'error', 'Missing instance ID for moving scheduled task:'],
    ['block whose times disagree', { id: 'a-1', data: { ...block('a-1').data, startTimeMs: 0 } }, slot(9, 0), 'error', 'Unreadable time block:'],
    ['block with instance id missing', { id: 'a-1', data: { source: 'scheduledTask' } }, slot(9, 0), 'error', 'Missing instance ID for moving scheduled task:'],
    ['row without task id', { id: 'A', data: { source: 'braindump', content: 'x' } }, slot(9, 0), 'error', 'Missing task ID for brain dump task:'],
    ['row with empty task id', { id: 'A', data: { source: 'braindump', taskId: '' } }, slot(9, 0), 'error', 'Missing task ID for brain dump task:'],
    ['goal row with an ordinary id', goalRow('3f0c'), slot(9, 0), 'warn', 'Unknown draggable item type or source:'],
    ['unknown source', { id: 'x', data: { source: 'elsewhere' } }, slot(9, 0), 'warn', 'Unknown draggable item type or source:'],
  ] as const)('%s', (_name, item, target, level, message) => {
    const { calls, logger } = run(item as DragNode | null, target as DragNode | null);
    expect(calls).toEqual([]);
    const lines = logger[level].mock.calls.map((c) => c[0]);
    expect(lines).toContain(message);
    if (level === 'warn') expect(logger.warn.mock.calls.find((c) => c[0] === message)?.[1]).toBe(item);
    if (level === 'error') expect(logger.error.mock.calls[0][1]).toBe((item as DragNode).data);
    // A rejected drop is reported once and nothing after it.
    const all = [...logger.log.mock.calls, ...logger.warn.mock.calls, ...logger.error.mock.calls].map((c) => c[0]);
    expect(all.filter((m) => m === message)).toHaveLength(1);
  });
});
