import { afterAll, describe, expect, it } from 'vitest';
import * as operations from '../store/operations';
import type { StoreState } from '../store/state';
import type { TimeBlock } from '../store/types';
import { createDisplayedDay } from './displayedDay';
import { handleDragEnd, type DropOperations } from './dnd/handleDragEnd';
import { blockPayload, rowPayload, slotPayload } from './dnd/payload';

// A drop on a slot of the displayed day, from the displayed day's store
// through the slot's payload and the drop router to the stored instants, in
// three zones whose clocks change: Berlin at 02:00/03:00, Sydney (southern
// summer) at 02:00/03:00, and Santiago at midnight, where the spring-forward
// day begins at 01:00. Each day is reached with "Next day" from the one
// before, as a user plans it the evening before.

const HOUR = 3_600_000;
const ZONES: { zone: string; days: { name: string; date: [number, number, number]; hours: number }[] }[] = [
  {
    zone: 'Europe/Berlin',
    days: [
      { name: 'spring forward', date: [2026, 3, 29], hours: 23 },
      { name: 'fall back', date: [2026, 10, 25], hours: 25 },
      { name: 'an ordinary day', date: [2026, 12, 14], hours: 24 },
    ],
  },
  {
    zone: 'Australia/Sydney',
    days: [
      { name: 'fall back', date: [2026, 4, 5], hours: 25 },
      { name: 'spring forward', date: [2026, 10, 4], hours: 23 },
    ],
  },
  {
    zone: 'America/Santiago',
    days: [
      { name: 'fall back at midnight', date: [2026, 4, 4], hours: 25 },
      { name: 'spring forward at midnight', date: [2026, 9, 6], hours: 23 },
      { name: 'the day after fall back', date: [2026, 4, 5], hours: 24 },
    ],
  },
];

const zoneBefore = process.env.TZ;
afterAll(() => {
  process.env.TZ = zoneBefore;
});

/** [y, m, d, h, min] of an instant in the zone in force. */
const wall = (ms: number) => {
  const d = new Date(ms);
  return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes()];
};

/** The pure store steps behind the drop router's three calls, on a state of their own. */
function planner(state: StoreState) {
  const ctx = { now: 1_700_000_000_000, newId: () => 'id' };
  const ops: DropOperations = {
    reorderBrainDumpTasks: (...a) => void (state = operations.reorderBrainDumpTasks(state, ctx, ...a).state),
    scheduleTask: (...a) => void (state = operations.scheduleTask(state, ctx, ...a).state),
    moveScheduledTask: (...a) => void (state = operations.moveScheduledTask(state, ctx, ...a).state),
  };
  const quiet = { log: () => {}, warn: () => {}, error: () => {} };
  return { ops, quiet, blocks: () => state.scheduledTasks };
}

describe.each(ZONES)('in $zone', ({ zone, days }) => {
  describe.each(days)('on the $name', ({ date: [y, m, d], hours }) => {
    /** The displayed day's store, opened the day before at 21:00 and stepped to the day. */
    function displayNextDay() {
      process.env.TZ = zone;
      const store = createDisplayedDay(new Date(y, m - 1, d - 1, 21));
      store.step(1);
      return store.getSnapshot();
    }

    it(`is a ${hours}-hour day whose 08:00 and 20:00 slots lie twelve hours apart`, () => {
      const { day } = displayNextDay();
      expect(wall(day.getTime()).slice(0, 3)).toEqual([y, m, d]);
      const next = new Date(y, m - 1, d + 1).getTime();
      expect((next - day.getTime()) / HOUR).toBe(hours);
      const slotStart = (h: number) => {
        const { ops, quiet, blocks } = planner({ brainDumpTasks: [{ id: 't', content: 'x', createdAtMs: 0 }], goalTasks: [], scheduledTasks: [], rememberedDay: '' });
        handleDragEnd({ id: 't', data: rowPayload({ id: 't', content: 'x' }) }, { id: `time-${h}-0`, data: slotPayload(day, h, 0) }, ops, quiet);
        return blocks()[0];
      };
      const eight = slotStart(8);
      const twenty = slotStart(20);
      expect(wall(eight.startTimeMs)).toEqual([y, m, d, 8, 0]);
      // A task dropped on 20:00 ends there.
      expect(wall(twenty.endTimeMs)).toEqual([y, m, d, 20, 0]);
      expect(twenty.endTimeMs - eight.startTimeMs).toBe(12 * HOUR);
    });

    it('stores a task dropped on 09:00 as the instants of 09:00 and 09:30 local time on that day', () => {
      const { day } = displayNextDay();
      const { ops, quiet, blocks } = planner({ brainDumpTasks: [{ id: 't', content: 'Plan', createdAtMs: 0 }], goalTasks: [], scheduledTasks: [], rememberedDay: '' });
      handleDragEnd({ id: 't', data: rowPayload({ id: 't', content: 'Plan' }) }, { id: 'time-9-0', data: slotPayload(day, 9, 0) }, ops, quiet);
      const [block] = blocks();
      expect(block.startTimeMs).toBe(new Date(y, m - 1, d, 9, 0).getTime());
      expect([wall(block.startTimeMs), wall(block.endTimeMs)]).toEqual([
        [y, m, d, 9, 0],
        [y, m, d, 9, 30],
      ]);
      expect(block.endTimeMs - block.startTimeMs).toBe(30 * 60_000);
      expect(block.startTime.getTime()).toBe(block.startTimeMs);
    });

    it('moves a block of the day before onto 19:15 of this day, keeping its length and ending by 20:00', () => {
      const { day } = displayNextDay();
      const start = new Date(y, m - 1, d - 1, 10).getTime();
      const existing: TimeBlock = {
        startTimeMs: start,
        endTimeMs: start + HOUR,
        instanceId: 'b-1',
        task: { id: 'b', content: 'Call', createdAtMs: 0, duration: 1, instanceId: 'b-1' },
        startTime: new Date(start),
        endTime: new Date(start + HOUR),
      };
      const { ops, quiet, blocks } = planner({ brainDumpTasks: [], goalTasks: [], scheduledTasks: [existing], rememberedDay: '' });
      const item = { id: 'b-1', data: blockPayload(existing, existing.startTime, existing.endTime) };
      handleDragEnd(item, { id: 'time-19-15', data: slotPayload(day, 19, 15) }, ops, quiet);
      const [moved] = blocks();
      expect([wall(moved.startTimeMs), wall(moved.endTimeMs)]).toEqual([
        [y, m, d, 19, 0],
        [y, m, d, 20, 0],
      ]);
    });
  });
});
