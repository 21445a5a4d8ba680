import { describe, expect, it } from 'vitest';
import { announcements } from './announcements';
import { blockPayload, rowPayload, slotPayload } from './payload';

const node = (data: object | undefined) => ({ id: 'x', data });

const row = rowPayload({ id: 'a', content: 'Write report' });
const block = blockPayload({ instanceId: 'b-1', task: { id: 'b', content: 'Call Sam' } }, new Date(2026, 2, 10, 9), new Date(2026, 2, 10, 10));

describe('drag announcements', () => {
  it.each([
    // The times the block would have, as the schedule writes them: a new block's 30 minutes, a moved block its own length.
    ['a row over a slot', row, slotPayload(new Date(2026, 2, 10), 9, 15), 'Task "Write report" is over the schedule at 9:15 - 9:45AM.'],
    ['a row over the 11:45 slot', row, slotPayload(new Date(2026, 2, 10), 11, 45), 'Task "Write report" is over the schedule at 11:45AM - 12:15PM.'],
    ['a row over the 13:00 slot', row, slotPayload(new Date(2026, 2, 10), 13, 0), 'Task "Write report" is over the schedule at 1 - 1:30PM.'],
    // A drop there is kept within the day, ending at 20:00.
    ['a row over the 20:00 slot', row, slotPayload(new Date(2026, 2, 10), 20, 0), 'Task "Write report" is over the schedule at 7:30 - 8PM.'],
    ['an hour block over the 19:30 slot', block, slotPayload(new Date(2026, 2, 10), 19, 30), 'Time block "Call Sam" is over the schedule at 7 - 8PM.'],
    ['an hour block over the 8:15 slot', block, slotPayload(new Date(2026, 2, 10), 8, 15), 'Time block "Call Sam" is over the schedule at 8:15 - 9:15AM.'],
    ['a block over a list row', block, rowPayload({ id: 'c', content: 'Shop' }), 'Time block "Call Sam" is over task "Shop" in the list.'],
    ['an item without text over a target of no known kind', rowPayload({ id: 'd', content: '' }), { other: 1 }, 'Task is over a drop target.'],
    ['an item without a payload', undefined, undefined, 'Task is over a drop target.'],
  ])('%s', (_name, dragged, over, text) => {
    expect(announcements.over(node(dragged), node(over))).toBe(text);
  });

  it('names the item on pick-up, on leaving every target, on drop and on cancel', () => {
    expect(announcements.start(node(block))).toBe('Picked up Time block "Call Sam".');
    expect(announcements.over(node(row), null)).toBe('Task "Write report" is no longer over a drop target.');
    expect(announcements.end(node(block), node(slotPayload(new Date(2026, 2, 10), 9, 0)))).toBe(
      'Time block "Call Sam" was dropped on the schedule at 9 - 10AM.',
    );
    expect(announcements.end(node(row), null)).toBe('Task "Write report" was dropped outside any target; nothing changed.');
    expect(announcements.cancel(node(row))).toBe('Dragging was cancelled. Task "Write report" went back to its place.');
  });

  it.each([
    [new Date(2026, 11, 17), 'Showing Thursday 17 December.'],
    [new Date(2027, 0, 1), 'Showing Friday 1 January.'],
    // The local date counts, also late in the evening.
    [new Date(2026, 2, 29, 23, 59), 'Showing Sunday 29 March.'],
  ])('names the day a drag moves on to: %s', (day, text) => {
    expect(announcements.dayShown(day)).toBe(text);
  });
});
