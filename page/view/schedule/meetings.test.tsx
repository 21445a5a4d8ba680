import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { PlannerDndContext } from '../dnd/PlannerDndContext';
import { announcement } from '../dnd/layer';
import type { TimeBlock } from '../../store/types';
import { DailySchedule } from './DailySchedule';
import { DateHeader } from '../DateHeader';
import { TodayNowCard } from '../NowCard';
import { CALENDARS_CHANGED_EVENT } from '../calendarEvents';
import { displayedDay } from '../displayedDay';
import { renderWithStore, storageWith, timeBlock } from '../testSupport';
import { meetingLines, meetingName } from './MeetingView';
import { HOVER_DELAY_MS } from '../Tooltip';

// The user's meetings on the schedule, in Europe/Berlin (the view tests'
// zone), with the host's answers for each day given by the test.

const at = (d: number, h: number, m = 0, month = 3) => new Date(2026, month - 1, d, h, m).getTime();

interface Wire {
  title: string;
  start: number;
  end: number;
  allDay?: boolean;
  declined?: boolean;
}
let answers: Record<string, Wire[]> = {};
let more: Record<string, number> = {};
const fetchDay = vi.fn(async (address: string) => {
  const day = /day=([\d-]+)/.exec(address)![1];
  const events = (answers[day] ?? []).map((e) => ({ source: 'Work', allDay: false, declined: false, ...e }));
  return new Response(JSON.stringify({ day, events, more: more[day] ?? 0, errors: [] }), {
    headers: { 'content-type': 'application/json' },
  });
});

/** Lets the answers on their way arrive. */
const arrive = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

async function renderPlanner(now: number, blocks: TimeBlock[] = []) {
  vi.useFakeTimers({ now, toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
  vi.stubGlobal('fetch', fetchDay);
  displayedDay.reset(now);
  renderWithStore(
    <PlannerDndContext>
      <DateHeader />
      <TodayNowCard task={null} />
      <DailySchedule />
    </PlannerDndContext>,
    storageWith(now, blocks),
  );
  await arrive();
}

const meetings = () => screen.queryAllByTestId('meeting');
const placeOf = (e: HTMLElement) => [e.style.top, e.style.height];
const nowText = () => [...screen.getByRole('region', { name: 'Now' }).querySelectorAll('p')].map((p) => p.textContent);

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  fetchDay.mockClear();
  answers = {};
  more = {};
  announcement.set('');
});

describe('meetings on the schedule', () => {
  it.each<[string, number, Wire, string[] | null]>([
    ['on the quarter hours', 10, { title: 'a', start: at(10, 10), end: at(10, 10, 30) }, ['120px', '30px']],
    ['over several quarters', 10, { title: 'a', start: at(10, 9, 15), end: at(10, 10, 45) }, ['75px', '90px']],
    ['at the first hour', 10, { title: 'a', start: at(10, 8), end: at(10, 8, 15) }, ['0px', '15px']],
    ['from the evening before: from the top', 10, { title: 'a', start: at(9, 22), end: at(10, 9) }, ['0px', '60px']],
    ['into the night: to the last line', 10, { title: 'a', start: at(10, 19, 30), end: at(11, 1) }, ['690px', '30px']],
    ['on the spring-forward day, by its clock', 29, { title: 'a', start: at(29, 9), end: at(29, 10, 30) }, ['60px', '90px']],
    ['on the fall-back day, by its clock', 25, { title: 'a', start: at(25, 9, 0, 10), end: at(25, 10, 30, 10) }, ['60px', '90px']],
    ['wholly before 08:00: not drawn', 10, { title: 'a', start: at(10, 7), end: at(10, 8) }, null],
    ['declined: not drawn', 10, { title: 'a', start: at(10, 10), end: at(10, 11), declined: true }, null],
    ['all day: not on the timeline', 10, { title: 'a', start: at(10, 0), end: at(11, 0), allDay: true }, null],
  ])('a meeting %s', async (_name, d, wire, place) => {
    const month = _name.includes('fall-back') ? 10 : 3;
    const key = `2026-${String(month).padStart(2, '0')}-${d}`;
    answers[key] = [wire];
    await renderPlanner(at(d, 7, 0, month));
    expect(meetings().map(placeOf)).toEqual(place ? [place] : []);
  });

  it('is reached with Tab and read as "Meeting, title" with its times as the schedule writes them, its title and times shown', async () => {
    answers['2026-03-10'] = [{ title: 'Design review', start: at(10, 9, 30), end: at(10, 10, 15) }];
    await renderPlanner(at(10, 7));
    const meeting = screen.getByRole('group', { name: 'Meeting, Design review, 9:30 - 10:15AM' });
    expect(meeting.tabIndex).toBe(0);
    expect(meeting.textContent).toBe('Design review9:30 - 10:15AM');
    expect(meetingName({ title: '  ', startMs: at(10, 9, 5), endMs: at(10, 13, 45) })).toBe('Meeting, Untitled, 9:05AM - 1:45PM');
  });

  it('tells its title, times and calendar in a tooltip after the pointer rests on it and at once on focus; Escape, leaving and blur close it', async () => {
    answers['2026-03-10'] = [{ title: 'Design review', start: at(10, 9, 30), end: at(10, 10, 15) }];
    await renderPlanner(at(10, 7));
    const meeting = meetings()[0];
    const tip = () => screen.queryByTestId('meeting-tooltip')?.textContent ?? null;
    const said = 'Design review9:30 - 10:15AMWork';

    fireEvent.pointerEnter(meeting, { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(HOVER_DELAY_MS - 1));
    expect(tip()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(tip()).toBe(said);
    // Hidden from assistive technology: the meeting's name says it already.
    expect(screen.getByTestId('meeting-tooltip').getAttribute('aria-hidden')).toBe('true');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(tip()).toBeNull();
    fireEvent.pointerLeave(meeting);
    // A pointer that passes by opens nothing.
    fireEvent.pointerEnter(meeting, { pointerType: 'mouse' });
    fireEvent.pointerLeave(meeting);
    act(() => vi.advanceTimersByTime(HOVER_DELAY_MS * 2));
    expect(tip()).toBeNull();

    act(() => meeting.focus());
    expect(tip()).toBe(said);
    act(() => meeting.blur());
    expect(tip()).toBeNull();
  });

  it('is read and reached with Tab among the blocks in time order', async () => {
    answers['2026-03-10'] = [
      { title: 'Stand-up', start: at(10, 10), end: at(10, 10, 15) },
      { title: 'Lunch', start: at(10, 12), end: at(10, 13) },
    ];
    // Made in this order: 11:00, 17:00, 09:00.
    await renderPlanner(at(10, 7), [
      timeBlock('eleven', at(10, 11), at(10, 11, 30)),
      timeBlock('five', at(10, 17), at(10, 17, 30)),
      timeBlock('nine', at(10, 9), at(10, 9, 30)),
    ]);
    const grid = screen.getByTestId('schedule-grid');
    const read = [...grid.querySelectorAll<HTMLElement>('[tabindex="0"]')].map((e) => e.getAttribute('aria-label'));
    expect(read).toEqual([
      'task nine, 9 - 9:30AM',
      'Meeting, Stand-up, 10 - 10:15AM',
      'task eleven, 11 - 11:30AM',
      'Meeting, Lunch, 12 - 1PM',
      'task five, 5 - 5:30PM',
    ]);
  });

  it('is neither picked up nor a drop target: Space and a press on it start no drag, while a block’s do', async () => {
    answers['2026-03-10'] = [{ title: 'Design review', start: at(10, 10), end: at(10, 10, 30) }];
    await renderPlanner(at(10, 7), [timeBlock('a', at(10, 12), at(10, 12, 30))]);
    const meeting = meetings()[0];
    fireEvent.pointerDown(meeting, { button: 0, isPrimary: true, clientX: 5, clientY: 5 });
    fireEvent.pointerMove(document, { clientX: 5, clientY: 60 });
    fireEvent.pointerUp(document);
    fireEvent.keyDown(meeting, { code: 'Space', key: ' ' });
    expect(announcement.getSnapshot()).toBe('');
    expect(meeting.closest('[data-instance-id]')).toBeNull();
    expect(meeting.hasAttribute('aria-roledescription')).toBe(false);
    // The same key on a block picks it up.
    const drag = screen.getByRole('group', { name: /^task a/ });
    fireEvent.keyDown(drag, { code: 'Space', key: ' ' });
    expect(announcement.getSnapshot()).not.toBe('');
    fireEvent.keyDown(drag, { code: 'Escape', key: 'Escape' });
  });

  it('stands beside a block at its time, collapsing to markers where its lane has no room for a title; a block at another time keeps the whole width', async () => {
    answers['2026-03-10'] = [
      { title: 'Alone', start: at(10, 8), end: at(10, 9) },
      { title: 'Beside', start: at(10, 12), end: at(10, 13) },
      { title: 'One', start: at(10, 10), end: at(10, 11) },
      { title: 'Two', start: at(10, 10, 30), end: at(10, 11, 30) },
      { title: 'Three', start: at(10, 11), end: at(10, 11, 45) },
    ];
    await renderPlanner(at(10, 7), [
      timeBlock('lunch', at(10, 12), at(10, 13)),
      timeBlock('crowded', at(10, 9, 30), at(10, 10, 30)),
      timeBlock('free', at(10, 14), at(10, 15)),
    ]);
    const lanes = meetings().map((m) => [m.getAttribute('aria-label')!.split(',')[1].trim(), m.style.left, m.style.width, m.hasAttribute('data-collapsed')]);
    expect(lanes).toEqual([
      ['Alone', '0px', '170px', false],
      // Two lanes beside the block have a marker's room each; the third meeting takes the first lane back.
      ['One', '142px', '14px', true],
      ['Two', '156px', '14px', true],
      ['Three', '142px', '14px', true],
      ['Beside', '107px', '63px', false],
    ]);
    // A marker shows no text of its own; its name and tooltip tell it.
    expect(meetings()[1].textContent).toBe('');
    const card = (id: string) => document.querySelector<HTMLElement>(`[data-instance-id="${id}-1"]`)!;
    expect([card('crowded').style.left, card('crowded').style.width]).toEqual(['0px', '140px']);
    expect([card('lunch').style.left, card('lunch').style.width]).toEqual(['0px', '105px']);
    expect([card('free').style.left, card('free').style.width]).toEqual(['', '']);
  });

  it('follows the displayed day and the host’s word that a calendar changed', async () => {
    answers['2026-03-10'] = [{ title: 'Today’s', start: at(10, 10), end: at(10, 11) }];
    answers['2026-03-11'] = [{ title: 'Tomorrow’s', start: at(11, 9), end: at(11, 10) }];
    await renderPlanner(at(10, 7));
    const titles = () => meetings().map((m) => m.firstChild!.textContent);
    expect(titles()).toEqual(['Today’s']);
    act(() => displayedDay.step(1));
    await arrive();
    expect(titles()).toEqual(['Tomorrow’s']);
    answers['2026-03-11'].push({ title: 'Added', start: at(11, 15), end: at(11, 16) });
    act(() => void window.dispatchEvent(new Event(CALENDARS_CHANGED_EVENT)));
    await arrive();
    expect(titles()).toEqual(['Tomorrow’s', 'Added']);
  });
});

describe('a meeting’s lines', () => {
  // In the view tests' estimate of the font, 6.2 px a character at 10 px:
  // "10 - 10:30AM" is 74 px, its pieces "10 -" and "10:30AM" 25 and 43.
  it.each<[string, string, number, number, { title: number; range: 0 | 1 | 2 }]>([
    ['a quarter hour: its title alone', '10 - 10:15AM', 100, 15, { title: 1, range: 0 }],
    ['half an hour, wide: a title line and the range', '10 - 10:30AM', 100, 30, { title: 1, range: 1 }],
    ['an hour, wide: the title takes what the range leaves', '10 - 11AM', 100, 60, { title: 3, range: 1 }],
    ['an hour, narrow: the range breaks after its dash', '10 - 10:30AM', 60, 60, { title: 2, range: 2 }],
    ['half an hour, narrow: no room for two range lines and a title, so no range', '10 - 10:30AM', 60, 30, { title: 1, range: 0 }],
    ['too narrow for a piece of the range: no range', '10 - 10:30AM', 40, 60, { title: 4, range: 0 }],
    ['three hours: many lines of title', '1 - 4PM', 100, 180, { title: 11, range: 1 }],
  ])('%s', (_name, range, width, height, lines) => {
    expect(meetingLines(range, width, height)).toEqual(lines);
  });
});

describe('all-day events', () => {
  it('are one line under the date, the declined left out; none, no line', async () => {
    answers['2026-03-10'] = [
      { title: 'Offsite', start: at(9, 0), end: at(12, 0), allDay: true },
      { title: 'Holiday', start: at(10, 0), end: at(11, 0), allDay: true, declined: true },
      { title: 'Conference', start: at(10, 0), end: at(11, 0), allDay: true },
      { title: 'Stand-up', start: at(10, 9), end: at(10, 9, 15) },
    ];
    await renderPlanner(at(10, 7));
    const line = screen.getByTestId('all-day');
    expect(line.textContent).toBe('ALL DAYOffsite · Conference');
    expect(line.title).toBe('Offsite\nConference');
    act(() => displayedDay.step(1));
    await arrive();
    expect(screen.queryByTestId('all-day')).toBeNull();
  });
});

describe('meetings the host left out', () => {
  it('are one line under the date saying how many; a day with all of them given has none', async () => {
    answers['2026-03-10'] = [
      { title: 'Offsite', start: at(9, 0), end: at(12, 0), allDay: true },
      { title: 'Tick', start: at(10, 8), end: at(10, 8, 1) },
    ];
    more = { '2026-03-10': 43_000 };
    await renderPlanner(at(10, 7));
    expect(screen.getByTestId('not-shown').textContent).toBe('43,000 more meetings not shown');
    expect(screen.getByTestId('all-day').textContent).toBe('ALL DAYOffsite');
    expect(meetings()).toHaveLength(1);
    act(() => displayedDay.step(1));
    await arrive();
    expect(screen.queryByTestId('not-shown')).toBeNull();
  });
});

describe('the NOW card', () => {
  it('names the meeting in progress today when no block covers the moment, and moves on as it ends', async () => {
    answers['2026-03-10'] = [
      { title: 'Stand-up', start: at(10, 9), end: at(10, 9, 15) },
      { title: 'Declined one', start: at(10, 9, 15), end: at(10, 10), declined: true },
    ];
    await renderPlanner(at(10, 9, 14));
    expect(nowText()).toEqual(['Stand-up', 'Meeting, 9 - 9:15AM']);
    // The card shows today whatever day is displayed.
    act(() => displayedDay.step(2));
    await arrive();
    expect(nowText()).toEqual(['Stand-up', 'Meeting, 9 - 9:15AM']);
    act(() => vi.advanceTimersByTime(60_000));
    expect(nowText()).toEqual(['No task scheduled for now']);
  });
});
