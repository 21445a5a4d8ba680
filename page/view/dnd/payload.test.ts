import { describe, expect, it } from 'vitest';
import { buildTimeSlots } from '../schedule/geometry';
import {
  blockPayload,
  isBlockPayload,
  isRowPayload,
  isSlotPayload,
  parseSlotId,
  rowPayload,
  slotId,
  slotPayload,
} from './payload';

const DAY = new Date(2026, 2, 10, 13, 37);
const START = new Date(2026, 2, 10, 9, 0);
const END = new Date(2026, 2, 10, 10, 30);

const row = rowPayload({ id: 'a', content: 'Write report' });
const goal = rowPayload({ id: 'g', content: 'Ship it', isGoal: true });
const block = blockPayload({ instanceId: 'a-1', task: { id: 'a', content: 'Write report', completed: true } }, START, END);
const slot = slotPayload(DAY, 9, 15);

describe('slot identifiers', () => {
  it.each([
    ['a slot of the grid', 'time-9-15', { hour: 9, minute: 15 }],
    ['the last slot', 'time-20-0', { hour: 20, minute: 0 }],
    ['padded numbers, read in decimal', 'time-08-05', { hour: 8, minute: 5 }],
    ['inside a longer text: the first one counts', 'slot:time-11-15:time-12-0', { hour: 11, minute: 15 }],
    ['no minute', 'time-9', null],
    ['words for numbers', 'time-nine-15', null],
    ['another prefix', 'slot-9-15', null],
    ['a negative minute', 'time-9--15', null],
    ['empty', '', null],
    ['not text', undefined, null],
    ['null', null, null],
  ])('%s', (_name, text, expected) => {
    expect(parseSlotId(text)).toEqual(expected);
  });

  it('reads back the hour and minute of every slot of the grid', () => {
    const slots = buildTimeSlots();
    expect(slots).toHaveLength(49);
    for (const s of slots) {
      expect(s.id).toBe(slotId(s.hour, s.minute));
      expect(parseSlotId(s.id)).toEqual({ hour: s.hour, minute: s.minute });
    }
  });
});

describe('builders', () => {
  it('give a row its source from the task kind', () => {
    expect(row).toEqual({ source: 'braindump', taskId: 'a', content: 'Write report' });
    expect(goal.source).toBe('goals');
  });

  it('give a block its times both ways and a summary of its task', () => {
    expect(block).toEqual({
      source: 'scheduledTask',
      instanceId: 'a-1',
      taskId: 'a',
      startTime: START,
      endTime: END,
      startTimeMs: START.getTime(),
      endTimeMs: END.getTime(),
      task: { content: 'Write report', isGoal: undefined, completed: true },
    });
  });

  it('give a slot its identifier and a copy of the shown day', () => {
    expect(slot).toEqual({ date: DAY, timeBlockId: 'time-9-15' });
    expect(slot.date).not.toBe(DAY);
  });
});

describe('type guards', () => {
  const guards = { row: isRowPayload, block: isBlockPayload, slot: isSlotPayload };
  // Each case names the one guard that must accept it, or none.
  it.each([
    ['a row', row, 'row'],
    ['a goal row', goal, 'row'],
    ['a block', block, 'block'],
    ['a slot', slot, 'slot'],
    ['nothing', undefined, null],
    ['null', null, null],
    ['a text', 'time-9-15', null],
    ['an empty object', {}, null],
    ['a row of an unknown source', { ...row, source: 'elsewhere' }, null],
    ['a row without task id', { source: 'braindump', content: 'x' }, null],
    ['a row with an empty task id', { ...row, taskId: '' }, null],
    ['a row without text', { source: 'braindump', taskId: 'a' }, null],
    ['a block without instance id', { ...block, instanceId: undefined }, null],
    ['a block with an empty instance id', { ...block, instanceId: '' }, null],
    ['a block with times as numbers only', { ...block, startTime: undefined, endTime: undefined }, null],
    ['a block whose milliseconds disagree with its times', { ...block, endTimeMs: 0 }, null],
    ['a block without its task', { ...block, task: undefined }, null],
    ['a slot with a malformed id', { ...slot, timeBlockId: 'time-9' }, null],
    ['a slot with an invalid date', { ...slot, date: new Date(NaN) }, null],
    ['a slot whose date is text', { ...slot, date: '2026-03-10' }, null],
    ['a slot that also names a source', { ...slot, source: 'braindump' }, null],
  ])('%s', (_name, data, kind) => {
    const accepted = Object.entries(guards)
      .filter(([, guard]) => guard(data))
      .map(([name]) => name);
    expect(accepted).toEqual(kind ? [kind] : []);
  });
});
