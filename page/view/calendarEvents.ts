import { useCallback, useSyncExternalStore } from 'react';
import type { ExternalStore } from '../store/externalStore';
import { displayedDay, type DisplayedDay } from './displayedDay';

// The user's calendars as the page sees them: the events of a day, read from
// the address the desktop host answers on the page's own origin (and the
// Chromium tests' page server from fixtures). Anywhere else (the development
// server, a plain browser) that address answers nothing usable, and the page
// shows no calendars, saying nothing: calendars are an addition to the plan,
// never a condition for it.

/** One event of a day, as the host tells it. Times are instants in milliseconds. */
export interface CalendarEvent {
  /** The title of the calendar it comes from (never an address). */
  source: string;
  title: string;
  startMs: number;
  endMs: number;
  allDay: boolean;
  /** The user declined the invitation. */
  declined: boolean;
}

export const NO_EVENTS: readonly CalendarEvent[] = Object.freeze([]);

/**
 * A day as the host gives it: its events, at most a few hundred (a calendar
 * of a meeting every second would have tens of thousands that no schedule
 * can show), and how many more it has.
 */
export interface CalendarDay {
  events: readonly CalendarEvent[];
  more: number;
}

export const NO_DAY: CalendarDay = Object.freeze({ events: NO_EVENTS, more: 0 });

/** The address of a day's events, on the page's own origin. */
export const CALENDAR_EVENTS_PATH = '/calendar/events';

/** The event the host raises on the window when a calendar's events may have changed. */
export const CALENDARS_CHANGED_EVENT = 'dayloft-calendars-changed';

/** "2026-03-29": the local date of `day`, as the host names days. */
export function dayKey(day: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

function readEvent(value: unknown): CalendarEvent | null {
  if (typeof value !== 'object' || value === null) return null;
  const { source, title, start, end, allDay, declined } = value as Record<string, unknown>;
  if (typeof start !== 'number' || typeof end !== 'number' || !Number.isFinite(start) || !Number.isFinite(end) || end < start) return null;
  return {
    source: typeof source === 'string' ? source : '',
    title: typeof title === 'string' ? title : '',
    startMs: start,
    endMs: end,
    allDay: allDay === true,
    declined: declined === true,
  };
}

/**
 * The day of an answer for the day `key`: the well-formed events, in the
 * order given, and the count of those not given. An answer for another day,
 * or that is no answer at all, has none.
 */
export function readDayAnswer(body: unknown, key: string): CalendarDay {
  if (typeof body !== 'object' || body === null) return NO_DAY;
  const { day, events, more } = body as Record<string, unknown>;
  if (day !== key || !Array.isArray(events)) return NO_DAY;
  return {
    events: events.map(readEvent).filter((e): e is CalendarEvent => e !== null),
    more: typeof more === 'number' && Number.isSafeInteger(more) && more > 0 ? more : 0,
  };
}

/**
 * Reads the day `key`; a day it cannot read has no events. Never rejects.
 * `shown` says it is the day the planner displays (and not only today, read
 * for the NOW card): the host's Calendars window counts that day's events.
 */
export type DayLoader = (key: string, shown: boolean) => Promise<CalendarDay>;

/** The address of the day `key`'s events; "&shown=1" when it is the displayed day. */
export function dayAddress(key: string, shown: boolean): string {
  return `${CALENDAR_EVENTS_PATH}?day=${key}${shown ? '&shown=1' : ''}`;
}

/** Asks the page's own origin for the day's events. */
export const fetchDay: DayLoader = async (key, shown) => {
  try {
    const response = await fetch(dayAddress(key, shown), { cache: 'no-store' });
    // A server that does not know the address answers with an error or with
    // the page, which is no JSON. The type is not asked for: answers of the
    // app's own scheme reach the page without one.
    if (!response.ok) return NO_DAY;
    return readDayAnswer(JSON.parse(await response.text()), key);
  } catch {
    return NO_DAY;
  }
};

export interface CalendarEventsStore {
  /** Called whenever a day's events change; listening starts with the first listener and stops with the last. */
  subscribe(listener: () => void): () => void;
  /** The last answer for the day of `day`: the same array until it changes; none before the first answer. */
  eventsOn(day: Date): readonly CalendarEvent[];
  /** How many events of the day of `day` the last answer left out. */
  moreOn(day: Date): number;
}

export interface CalendarEventsOptions {
  load: DayLoader;
  /** The displayed day and today: the days whose events are read. */
  displayed: ExternalStore<DisplayedDay>;
  /** Where the host raises `CALENDARS_CHANGED_EVENT`. */
  target: EventTarget;
}

/**
 * The events of the displayed day and of today (for the NOW card), read when
 * the first view listens, again for each day that comes into display, and
 * again for both when the host says a calendar changed. The last answer of
 * every day read is kept, so that a day shown again shows its events at once
 * while they are read anew. An answer that a later request for the same day
 * has overtaken is dropped.
 */
export function createCalendarEvents({ load, displayed, target }: CalendarEventsOptions): CalendarEventsStore {
  const answers = new Map<string, { day: CalendarDay; text: string }>();
  const latest = new Map<string, number>();
  const listeners = new Set<() => void>();
  let requests = 0;
  let stop: (() => void) | null = null;

  const request = (key: string, shown: boolean) => {
    const id = ++requests;
    latest.set(key, id);
    const settle = (day: CalendarDay) => {
      if (!stop || latest.get(key) !== id) return;
      latest.delete(key);
      const text = JSON.stringify(day);
      // An unchanged answer keeps its array, so nothing redraws for it.
      if (answers.get(key)?.text === text) return;
      answers.set(key, { day, text });
      for (const listener of [...listeners]) listener();
    };
    load(key, shown).then(settle, () => settle(NO_DAY));
  };

  const start = () => {
    let shown = displayed.getSnapshot();
    const readBoth = () => {
      const { day, today } = displayed.getSnapshot();
      request(dayKey(day), true);
      if (dayKey(today) !== dayKey(day)) request(dayKey(today), false);
    };
    const unsubscribe = displayed.subscribe((next) => {
      const was = shown;
      shown = next;
      const key = dayKey(next.day);
      if (key !== dayKey(was.day)) request(key, true);
      const todayKey = dayKey(next.today);
      if (todayKey !== dayKey(was.today) && todayKey !== key) request(todayKey, false);
    });
    target.addEventListener(CALENDARS_CHANGED_EVENT, readBoth);
    stop = () => {
      unsubscribe();
      target.removeEventListener(CALENDARS_CHANGED_EVENT, readBoth);
      answers.clear();
      latest.clear();
    };
    readBoth();
  };

  return {
    subscribe(listener) {
      const own = () => listener();
      listeners.add(own);
      if (!stop) start();
      return () => {
        listeners.delete(own);
        if (listeners.size === 0 && stop) {
          const s = stop;
          stop = null;
          s();
        }
      };
    },
    eventsOn: (day) => answers.get(dayKey(day))?.day.events ?? NO_EVENTS,
    moreOn: (day) => answers.get(dayKey(day))?.day.more ?? 0,
  };
}

/** The page's calendars, read from its own origin for the planner's displayed day and today. */
export const calendarEvents: CalendarEventsStore = createCalendarEvents({
  load: fetchDay,
  displayed: displayedDay,
  target: typeof window === 'undefined' ? new EventTarget() : window,
});

/** The events of the day of `day`; the calling view redraws when they change. */
export function useCalendarEvents(day: Date, store: CalendarEventsStore = calendarEvents): readonly CalendarEvent[] {
  const read = useCallback(() => store.eventsOn(day), [store, day]);
  return useSyncExternalStore(store.subscribe, read, read);
}

/** How many events of the day of `day` the host left out; the calling view redraws when it changes. */
export function useEventsNotShown(day: Date, store: CalendarEventsStore = calendarEvents): number {
  const read = useCallback(() => store.moreOn(day), [store, day]);
  return useSyncExternalStore(store.subscribe, read, read);
}

/** "43,200 more meetings not shown": the line under the date for `more` events left out, "" for none. */
export function notShownLine(more: number): string {
  if (more <= 0) return '';
  return `${more.toLocaleString('en-US')} more ${more === 1 ? 'meeting' : 'meetings'} not shown`;
}

/** The events drawn on the timeline: those with times, the declined ones left out. */
export function timedMeetings(events: readonly CalendarEvent[]): CalendarEvent[] {
  return events.filter((e) => !e.allDay && !e.declined);
}

/** The all-day events shown under the date, the declined ones left out. */
export function allDayEvents(events: readonly CalendarEvent[]): CalendarEvent[] {
  return events.filter((e) => e.allDay && !e.declined);
}

/** The first meeting, in the host's order (by start), that covers `nowMs`. */
export function findNowMeeting(events: readonly CalendarEvent[], nowMs: number): CalendarEvent | null {
  return timedMeetings(events).find((e) => e.startMs <= nowMs && nowMs < e.endMs) ?? null;
}
