import { SCHEDULE_FIRST_HOUR, SCHEDULE_LAST_HOUR } from '../../store/scheduleDay';
import { slotId } from '../dnd/payload';

// The schedule covers the store's day, 08:00 to 20:00. Every length on it
// derives from the height of one hour, so that one minute is one pixel at the
// usual 60 px.
export const HOURS_SHOWN = SCHEDULE_LAST_HOUR - SCHEDULE_FIRST_HOUR;
export const DEFAULT_HOUR_HEIGHT = 60;
export const QUARTERS_PER_HOUR = 4;

/** Length of a newly scheduled block, of a list task's drop preview and the shortest resize. */
export const DEFAULT_DURATION_MINUTES = 30;

export const MINUTE_MS = 60_000;
export const HOUR_MS = 3_600_000;

export interface TimeSlotDescriptor {
  id: string;
  hour: number;
  minute: number;
}

/** "8:00", "13:45": the slot's data-time attribute. */
export function slotLabel(hour: number, minute: number): string {
  return `${hour}:${String(minute).padStart(2, '0')}`;
}

/** The 49 quarter-hour slots from 08:00 to 20:00 in time order. */
export function buildTimeSlots(): TimeSlotDescriptor[] {
  const slots: TimeSlotDescriptor[] = [];
  for (let hour = SCHEDULE_FIRST_HOUR; hour <= SCHEDULE_LAST_HOUR; hour++) {
    for (const minute of [0, 15, 30, 45]) {
      if (hour === SCHEDULE_LAST_HOUR && minute > 0) break;
      slots.push({ id: slotId(hour, minute), hour, minute });
    }
  }
  return slots;
}

/** Pixel offset below the grid's top of a local time of day; seconds are ignored. */
export function offsetOfTime(hour: number, minute: number, hourHeight: number): number {
  // Whole minutes first, so that 60 px per hour gives whole pixels.
  return (((hour - SCHEDULE_FIRST_HOUR) * 60 + minute) * hourHeight) / 60;
}

export function offsetOfDate(date: Date, hourHeight: number): number {
  return offsetOfTime(date.getHours(), date.getMinutes(), hourHeight);
}

export function gridHeight(hourHeight: number): number {
  return HOURS_SHOWN * hourHeight + 1;
}
