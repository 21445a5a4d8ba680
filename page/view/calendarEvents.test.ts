import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDisplayedDay } from './displayedDay';
import {
  CALENDARS_CHANGED_EVENT,
  allDayEvents,
  createCalendarEvents,
  dayKey,
  fetchDay,
  findNowMeeting,
  notShownLine,
  readDayAnswer,
  timedMeetings,
  type CalendarDay,
  type CalendarEvent,
} from './calendarEvents';

// Tuesday 10 March 2026 in Europe/Berlin (the view tests' zone).
const at = (d: number, h = 0, m = 0) => new Date(2026, 2, d, h, m).getTime();

const event = (title: string, start: number, end: number, extra: Partial<CalendarEvent> = {}): CalendarEvent => ({
  source: 'Work',
  title,
  startMs: start,
  endMs: end,
  allDay: false,
  declined: false,
  ...extra,
});
/** The host's JSON form of an event. */
const wire = (e: CalendarEvent) => ({ source: e.source, title: e.title, start: e.startMs, end: e.endMs, allDay: e.allDay, declined: e.declined });

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('dayKey', () => {
  it.each([
    [new Date(2026, 2, 9), '2026-03-09'],
    [new Date(2026, 11, 31, 23, 59), '2026-12-31'],
    // The spring-forward day in Berlin is still its own date.
    [new Date(2026, 2, 29, 3, 0), '2026-03-29'],
  ])('%s is %s', (day, key) => expect(dayKey(day)).toBe(key));
});

describe('readDayAnswer', () => {
  const standUp = event('Stand-up', at(10, 9), at(10, 9, 15));
  it.each<[string, unknown, CalendarEvent[]]>([
    ['the events of the day asked for', { day: '2026-03-10', events: [wire(standUp)], more: 0, errors: [] }, [standUp]],
    ['an answer for another day has none', { day: '2026-03-11', events: [wire(standUp)] }, []],
    ['no events list', { day: '2026-03-10' }, []],
    ['not an object', 'nope', []],
    ['null', null, []],
    [
      'malformed events are left out, the others kept',
      {
        day: '2026-03-10',
        events: [{ title: 'no times' }, { ...wire(standUp), start: 'nine' }, { ...wire(standUp), end: standUp.startMs - 1 }, 7, wire(standUp)],
      },
      [standUp],
    ],
    [
      'missing text and flags read as empty and false',
      { day: '2026-03-10', events: [{ start: standUp.startMs, end: standUp.endMs, allDay: 'yes' }] },
      [{ ...standUp, title: '', source: '' }],
    ],
  ])('%s', (_name, body, events) => {
    expect(readDayAnswer(body, '2026-03-10')).toEqual({ events, more: 0 });
  });

  it.each<[string, unknown, number]>([
    ['how many more the host has', 43_000, 43_000],
    ['none', 0, 0],
    ['missing', undefined, 0],
    ['not a count', '12', 0],
    ['negative', -3, 0],
    ['not whole', 2.5, 0],
  ])('more: %s', (_name, more, read) => {
    expect(readDayAnswer({ day: '2026-03-10', events: [wire(standUp)], more }, '2026-03-10').more).toBe(read);
  });
});

describe('notShownLine', () => {
  it.each([
    [0, ''],
    [1, '1 more meeting not shown'],
    [43_000, '43,000 more meetings not shown'],
  ])('%i', (more, line) => expect(notShownLine(more)).toBe(line));
});

describe('fetchDay', () => {
  const answer = { day: '2026-03-10', events: [wire(event('Stand-up', at(10, 9), at(10, 9, 15)))], errors: [] };
  it.each<[string, () => Promise<unknown>, number]>([
    ['a JSON answer', async () => new Response(JSON.stringify(answer), { headers: { 'content-type': 'application/json' } }), 1],
    ['JSON without a type, as the app’s own scheme answers', async () => new Response(JSON.stringify(answer)), 1],
    // The development server answers any address with the page.
    ['a page instead of JSON', async () => new Response('<!doctype html>', { headers: { 'content-type': 'text/html' } }), 0],
    ['a 404', async () => new Response(JSON.stringify(answer), { status: 404, headers: { 'content-type': 'application/json' } }), 0],
    ['JSON that does not parse', async () => new Response('{"day":', { headers: { 'content-type': 'application/json' } }), 0],
    ['no server at all', () => Promise.reject(new TypeError('Failed to fetch')), 0],
  ])('%s', async (_name, respond, count) => {
    const fetch = vi.fn(respond);
    vi.stubGlobal('fetch', fetch);
    expect((await fetchDay('2026-03-10', false)).events).toHaveLength(count);
    expect(fetch).toHaveBeenCalledWith('/calendar/events?day=2026-03-10', { cache: 'no-store' });
  });

  it('names the displayed day as such, for the host to count its events', async () => {
    const fetch = vi.fn(async () => new Response(JSON.stringify(answer)));
    vi.stubGlobal('fetch', fetch);
    expect((await fetchDay('2026-03-10', true)).events).toHaveLength(1);
    expect(fetch).toHaveBeenCalledWith('/calendar/events?day=2026-03-10&shown=1', { cache: 'no-store' });
  });
});

describe('the calendar events store', () => {
  /** A loader whose answers the test gives, request by request. */
  function loader() {
    const pending: { key: string; shown: boolean; answer(events: readonly CalendarEvent[], more?: number): void; fail(): void }[] = [];
    const load = vi.fn(
      (key: string, shown: boolean) =>
        new Promise<CalendarDay>((resolve, reject) =>
          pending.push({ key, shown, answer: (events, more = 0) => resolve({ events, more }), fail: () => reject(new Error('x')) }),
        ),
    );
    return { load, pending, keys: () => pending.map((p) => p.key), shown: () => pending.map((p) => p.shown) };
  }
  const flush = async () => {
    for (let i = 0; i < 3; i++) await Promise.resolve();
  };
  function setup(now = at(10, 12)) {
    const displayed = createDisplayedDay(now);
    const target = new EventTarget();
    const l = loader();
    const store = createCalendarEvents({ load: l.load, displayed, target });
    const told = vi.fn();
    return { displayed, target, store, told, ...l };
  }
  const day = (d: number) => new Date(at(d));

  it('reads nothing before a view listens, then today; shows the answer to its listeners', async () => {
    const { store, told, load, pending } = setup();
    expect(load).not.toHaveBeenCalled();
    expect(store.eventsOn(day(10))).toEqual([]);
    store.subscribe(told);
    expect(load.mock.calls).toEqual([['2026-03-10', true]]);
    const standUp = [event('Stand-up', at(10, 9), at(10, 9, 15))];
    pending[0].answer(standUp);
    await flush();
    expect(told).toHaveBeenCalledTimes(1);
    expect(store.eventsOn(day(10))).toBe(standUp);
    expect(store.eventsOn(new Date(at(10, 23, 59)))).toBe(standUp);
  });

  it('reads each day that comes into display and keeps today; a day shown again shows its last answer while read anew', async () => {
    const { store, displayed, told, pending, keys } = setup();
    store.subscribe(told);
    pending[0].answer([event('Today', at(10, 9), at(10, 10))]);
    displayed.step(1);
    expect(keys()).toEqual(['2026-03-10', '2026-03-11']);
    const tomorrow = [event('Tomorrow', at(11, 9), at(11, 10))];
    pending[1].answer(tomorrow);
    await flush();
    displayed.step(-1);
    displayed.step(1);
    expect(keys()).toEqual(['2026-03-10', '2026-03-11', '2026-03-10', '2026-03-11']);
    // Still the last answer, until the new one comes.
    expect(store.eventsOn(day(11))).toBe(tomorrow);
    expect(store.eventsOn(day(10)).map((e) => e.title)).toEqual(['Today']);
  });

  it('on a display of another day, the host\'s change reads both that day and today', async () => {
    const { store, displayed, target, pending, keys, shown } = setup();
    store.subscribe(vi.fn());
    displayed.step(3);
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    expect(keys()).toEqual(['2026-03-10', '2026-03-13', '2026-03-13', '2026-03-10']);
    // Only the displayed day is named as shown: today is read for the NOW card.
    expect(shown()).toEqual([true, true, true, false]);
    pending.forEach((p) => p.answer([]));
    await flush();
  });

  it('follows today to the next date after midnight', () => {
    const { store, displayed, keys, shown } = setup(at(10, 23, 59));
    store.subscribe(vi.fn());
    displayed.tick(at(11, 0, 1));
    expect(keys()).toEqual(['2026-03-10', '2026-03-11']);
    expect(shown()).toEqual([true, true]);
  });

  it('drops an answer that a later request for the same day overtook', async () => {
    const { store, target, pending } = setup();
    store.subscribe(vi.fn());
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    const newer = [event('Moved', at(10, 11), at(10, 12))];
    pending[1].answer(newer);
    pending[0].answer([event('Old', at(10, 9), at(10, 10))]);
    await flush();
    expect(store.eventsOn(day(10))).toBe(newer);
  });

  it('tells how many events the host left out, and tells its listeners when only that changes', async () => {
    const { store, target, told, pending } = setup();
    store.subscribe(told);
    const ticks = [event('Tick', at(10, 8), at(10, 8, 1))];
    pending[0].answer(ticks, 43_000);
    await flush();
    expect(store.moreOn(day(10))).toBe(43_000);
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    pending[1].answer(ticks, 42_999);
    await flush();
    expect(store.moreOn(day(10))).toBe(42_999);
    expect(told).toHaveBeenCalledTimes(2);
    expect(store.moreOn(day(11))).toBe(0);
  });

  it('keeps the same array for an unchanged answer, tells no one; a failed read counts as no events', async () => {
    const { store, target, told, pending } = setup();
    store.subscribe(told);
    pending[0].answer([event('Stand-up', at(10, 9), at(10, 9, 15))]);
    await flush();
    const first = store.eventsOn(day(10));
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    pending[1].answer([event('Stand-up', at(10, 9), at(10, 9, 15))]);
    await flush();
    expect(store.eventsOn(day(10))).toBe(first);
    expect(told).toHaveBeenCalledTimes(1);
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    pending[2].fail();
    await flush();
    expect(store.eventsOn(day(10))).toEqual([]);
    expect(told).toHaveBeenCalledTimes(2);
  });

  it('stops listening with its last listener, forgets its answers and ignores answers still on their way', async () => {
    const { store, displayed, target, told, pending, load } = setup();
    const stopA = store.subscribe(told);
    const stopB = store.subscribe(vi.fn());
    stopA();
    stopA();
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    expect(load).toHaveBeenCalledTimes(2);
    stopB();
    pending[0].answer([event('Late', at(10, 9), at(10, 10))]);
    await flush();
    expect(store.eventsOn(day(10))).toEqual([]);
    displayed.step(1);
    target.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT));
    expect(load).toHaveBeenCalledTimes(2);
    expect(told).not.toHaveBeenCalled();
    // A new listener starts it over.
    store.subscribe(told);
    expect(load).toHaveBeenCalledTimes(4);
  });
});

describe('what is drawn of a day', () => {
  const events = [
    event('Offsite', at(9, 23), at(11, 23), { allDay: true }),
    event('Holiday', at(10), at(11), { allDay: true, declined: true }),
    event('Stand-up', at(10, 9), at(10, 9, 15)),
    event('Vendor pitch', at(10, 9), at(10, 10), { declined: true }),
    event('Review', at(10, 9, 10), at(10, 10)),
  ];
  it('splits all-day events from timed ones and leaves the declined out of both', () => {
    expect(allDayEvents(events).map((e) => e.title)).toEqual(['Offsite']);
    expect(timedMeetings(events).map((e) => e.title)).toEqual(['Stand-up', 'Review']);
  });

  it.each([
    ['before any meeting', at(10, 8, 59), null],
    ['at a start', at(10, 9), 'Stand-up'],
    ['in two at once: the first by start', at(10, 9, 12), 'Stand-up'],
    ['at an end: the next one', at(10, 9, 15), 'Review'],
    ['declined and all-day ones are never named', at(10, 12), null],
  ])('the meeting now, %s', (_name, now, title) => {
    expect(findNowMeeting(events, now)?.title ?? null).toBe(title);
  });
});
