import { useExternalStore, valueStore, type ExternalStore } from '../store/externalStore';
import { addCalendarDays, dayOf, dayToReveal, onSameDay } from '../store/calendarDay';
import type { Instant } from '../store/types';

/** The day the planner displays, and the day it takes for today. */
export interface DisplayedDay {
  /** The displayed day, as its first instant. */
  readonly day: Date;
  /** Today as the page last saw it, as its first instant. */
  readonly today: Date;
}

export interface DisplayedDayStore extends ExternalStore<DisplayedDay> {
  /** Displays the day of `instant`. */
  show(instant: Instant): void;
  /** Displays the day `count` days after the displayed one (before it when negative). */
  step(count: number): void;
  /** Displays today. */
  showToday(): void;
  /**
   * Displays the day that brings a change on `days` into view (`dayToReveal`);
   * stays when the displayed day is among them.
   */
  reveal(days: readonly Date[]): void;
  /**
   * Tells the store the time, as the page's clock ticks: once the date has
   * changed, a display of today follows to the new today, and a display of
   * another day stays where it is.
   */
  tick(now: Instant): void;
  /** Starts over on the day of `now`: what every start of the page displays. */
  reset(now: Instant): void;
}

/** A displayed day kept in memory only, starting on the day of `now`. */
export function createDisplayedDay(now: Instant): DisplayedDayStore {
  const today = dayOf(now);
  const current = valueStore<DisplayedDay>({ day: today, today });
  const set = (day: Date, today: Date) => {
    const was = current.getSnapshot();
    if (was.day.getTime() !== day.getTime() || was.today.getTime() !== today.getTime()) current.set({ day, today });
  };
  const get = current.getSnapshot;
  return {
    getSnapshot: get,
    subscribe: current.subscribe,
    show: (instant) => set(dayOf(instant), get().today),
    step: (count) => set(addCalendarDays(get().day, count), get().today),
    showToday: () => set(get().today, get().today),
    reveal(days) {
      const day = dayToReveal(days, get().day, get().today);
      if (day) set(day, get().today);
    },
    tick(now) {
      const { day, today } = get();
      if (onSameDay(now, today)) return;
      const newToday = dayOf(now);
      set(onSameDay(day, today) ? newToday : day, newToday);
    },
    reset(now) {
      const day = dayOf(now);
      set(day, day);
    },
  };
}

/**
 * The page's one displayed day. The header's buttons and keys, the schedule,
 * the undo keys and the host's "Go to Today" all act on it; a drag may step
 * it too. Never stored: every start of the page displays today.
 */
export const displayedDay: DisplayedDayStore = createDisplayedDay(Date.now());

export function useDisplayedDay(): DisplayedDay {
  return useExternalStore(displayedDay);
}
