import { describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { TimeBlock } from '../store';
import { PlannerPage } from './PlannerPage';
import { isolatePlannerTests, renderWithStore, storageWith, store, timeBlock } from './testSupport';
import { relativeDayLabel } from './DateHeader';
import { dayKeyOf } from './dayKeys';
import { HOST_COMMAND_EVENT } from './hostCommands';
import { dragSession } from './dnd/dragSession';
import { resizeState } from './schedule/resizeState';
import { CLOCK_PERIOD_MS } from './schedule/useScheduleClock';

// Displaying another day on the planner page, in the view project's zone
// (Europe/Berlin). Tuesday 10 March 2026 is today unless a case says otherwise.

const at = (d: number, h: number, m = 0, month = 3, y = 2026) => new Date(y, month - 1, d, h, m).getTime();

/** The planner opened at `now` on stored blocks; the clock and its minute timer are the test's. */
function openPlanner(now: number, blocks: TimeBlock[] = [], { timeouts = false } = {}) {
  vi.useFakeTimers({ now, toFake: ['Date', 'setInterval', 'clearInterval', ...(timeouts ? (['setTimeout', 'clearTimeout'] as const) : [])] });
  return renderWithStore(<PlannerPage />, storageWith(now, blocks, { listed: true })).storage;
}

const heading = () => screen.getByRole('heading', { level: 1 }).textContent;
const relative = () => heading() && (screen.queryByText(/^(Tomorrow|Yesterday|In \d+ days|\d+ days ago)$/)?.textContent ?? null);
const todayButton = () => screen.queryByRole('button', { name: 'Today' });
const press = (name: 'Previous day' | 'Next day' | 'Today') => fireEvent.click(screen.getByRole('button', { name }));
const shownBlocks = () =>
  [...screen.getByTestId('schedule-grid').querySelectorAll<HTMLElement>('[data-instance-id]')].map((e) => e.dataset.instanceId);
const presentLine = () => screen.queryByTestId('present-line');
const nowText = () => screen.getByText('NOW').nextElementSibling?.textContent;
/** What the header shows: its date, how far from today, and whether "Today" is offered. */
const header = () => ({ date: heading(), relative: relative(), today: todayButton() !== null });
const alt = (key: string, target: Element = document.body, extra: KeyboardEventInit = {}) =>
  fireEvent.keyDown(target, { key, altKey: true, ...extra });
const tick = () => act(() => vi.advanceTimersByTime(CLOCK_PERIOD_MS));

isolatePlannerTests();

describe('relativeDayLabel', () => {
  it.each([
    [0, null],
    [1, 'Tomorrow'],
    [-1, 'Yesterday'],
    [2, 'In 2 days'],
    [-2, '2 days ago'],
    [30, 'In 30 days'],
    [-400, '400 days ago'],
  ])('%i days from today reads %s', (days, label) => {
    expect(relativeDayLabel(days)).toBe(label);
  });
});

describe('the date header', () => {
  it('opens on today with both day buttons and nothing more', () => {
    openPlanner(at(10, 9));
    expect(header()).toEqual({ date: 'TUE 10 MAR', relative: null, today: false });
    expect(screen.getByRole('button', { name: 'Previous day' }).getAttribute('data-day-step')).toBe('-1');
    expect(screen.getByRole('button', { name: 'Next day' }).getAttribute('data-day-step')).toBe('1');
  });

  it.each([
    { name: 'into the next year', now: at(31, 10, 0, 12), presses: ['Next day'], shown: { date: 'FRI 1 JAN', relative: 'Tomorrow', today: true } },
    { name: 'back into the last year', now: at(1, 10, 0, 1, 2027), presses: ['Previous day'], shown: { date: 'THU 31 DEC', relative: 'Yesterday', today: true } },
    { name: 'into the next month', now: at(28, 10, 0, 2), presses: ['Next day'], shown: { date: 'SUN 1 MAR', relative: 'Tomorrow', today: true } },
    { name: 'over the spring-forward day', now: at(28, 23, 30), presses: ['Next day', 'Next day'], shown: { date: 'MON 30 MAR', relative: 'In 2 days', today: true } },
    { name: 'back over the fall-back day', now: at(26, 0, 30, 10), presses: ['Previous day', 'Previous day', 'Previous day'], shown: { date: 'FRI 23 OCT', relative: '3 days ago', today: true } },
    { name: 'there and back', now: at(10, 9), presses: ['Next day', 'Previous day'], shown: { date: 'TUE 10 MAR', relative: null, today: false } },
    { name: 'away and to "Today"', now: at(10, 9), presses: ['Previous day', 'Previous day', 'Today'], shown: { date: 'TUE 10 MAR', relative: null, today: false } },
  ] as const)('steps $name', ({ now, presses, shown }) => {
    openPlanner(now);
    for (const name of presses) press(name);
    expect(header()).toEqual(shown);
  });

  it('hands the focus to "Next day" when "Today", focused, takes itself away', async () => {
    openPlanner(at(10, 9));
    press('Next day');
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    todayButton()!.focus();
    await user.keyboard('{Enter}');
    expect(todayButton()).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Next day' }));
  });
});

describe('the day keys', () => {
  it.each([
    ['Alt+Left', { key: 'ArrowLeft', altKey: true }, 'previous'],
    ['Alt+Right', { key: 'ArrowRight', altKey: true }, 'next'],
    ['Alt+Home', { key: 'Home', altKey: true }, 'today'],
    ['Left alone', { key: 'ArrowLeft' }, null],
    ['Ctrl+Alt+Right', { key: 'ArrowRight', altKey: true, ctrlKey: true }, null],
    ['Alt+Shift+Right (selects in text)', { key: 'ArrowRight', altKey: true, shiftKey: true }, null],
    ['Super+Alt+Home', { key: 'Home', altKey: true, metaKey: true }, null],
    ['Alt+Up', { key: 'ArrowUp', altKey: true }, null],
  ])('%s is %s', (_name, init, key) => {
    expect(dayKeyOf(new KeyboardEvent('keydown', init))).toBe(key);
  });

  it('step the displayed day anywhere on the planner and take the key from the engine', () => {
    openPlanner(at(10, 9));
    expect(alt('ArrowRight')).toBe(false); // default prevented
    alt('ArrowRight', screen.getByRole('button', { name: 'Clear All Tasks' }));
    expect(header()).toEqual({ date: 'THU 12 MAR', relative: 'In 2 days', today: true });
    alt('ArrowLeft');
    expect(heading()).toBe('WED 11 MAR');
    alt('Home');
    expect(header()).toEqual({ date: 'TUE 10 MAR', relative: null, today: false });
  });

  it('leave a text field its own Alt+arrow and Alt+Home', async () => {
    openPlanner(at(10, 9));
    fireEvent.click(screen.getByRole('button', { name: 'Add task' }));
    const field = await screen.findByPlaceholderText('Add task...');
    expect(alt('ArrowRight', field)).toBe(true);
    alt('Home', field);
    expect(heading()).toBe('TUE 10 MAR');
  });

  it('do nothing while a dialog is open or a block is resized', async () => {
    openPlanner(at(10, 9));
    resizeState.start('a-1');
    alt('ArrowRight');
    expect(heading()).toBe('TUE 10 MAR');
    resizeState.stop();
    fireEvent.click(screen.getByRole('button', { name: 'Clear All Tasks' }));
    const dialog = await screen.findByRole('alertdialog');
    alt('ArrowRight', dialog.querySelector('button')!);
    expect(heading()).toBe('TUE 10 MAR');
  });

  it('leave a drag its own Alt+arrows: each steps the day once, from the keyboard and with the pointer', async () => {
    openPlanner(at(10, 9), [timeBlock('a', at(12, 9), at(12, 10))]);
    const row = screen.getByText('task a').closest('li')!;
    row.focus();
    const nextDay = screen.getByRole('button', { name: 'Next day' });
    expect(nextDay.title).toBe('Next day (Alt+Right)');
    fireEvent.keyDown(row, { code: 'Space', key: ' ' });
    // No tooltip of the day buttons stands over a drag.
    expect(nextDay.title).toBe('');
    fireEvent.keyDown(row, { code: 'ArrowRight', key: 'ArrowRight', altKey: true });
    expect(heading()).toBe('WED 11 MAR');
    fireEvent.keyDown(row, { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true });
    fireEvent.keyDown(row, { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true });
    expect(heading()).toBe('MON 9 MAR');
    fireEvent.keyDown(row, { code: 'Escape', key: 'Escape' });
    // The day shown during the drag stays after it.
    expect(heading()).toBe('MON 9 MAR');
    expect(nextDay.title).toBe('Next day (Alt+Right)');

    fireEvent.pointerDown(row, { pointerId: 1, isPrimary: true, button: 0, clientX: 5, clientY: 5 });
    fireEvent.pointerMove(document, { pointerId: 1, clientX: 5, clientY: 40 });
    expect(dragSession.running()).toBe(true);
    alt('ArrowRight', row, { code: 'ArrowRight' });
    expect(heading()).toBe('TUE 10 MAR');
    alt('ArrowRight', row, { code: 'ArrowRight' });
    alt('Home', row, { code: 'Home' });
    expect(heading()).toBe('TUE 10 MAR');
    // The desktop's menu takes Alt+Home for its "Go to Today": during a drag that is the drag's too.
    alt('ArrowLeft', row, { code: 'ArrowLeft' });
    act(() => void window.dispatchEvent(new CustomEvent(HOST_COMMAND_EVENT, { detail: 'go-to-today' })));
    expect(heading()).toBe('TUE 10 MAR');
    expect(dragSession.running()).toBe(true);
    fireEvent.keyDown(document, { code: 'Escape', key: 'Escape' });
    expect(dragSession.running()).toBe(false);
    // The click that the release after a drag would make is swallowed until the next task.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  });

  it('"Go to Today" from the host displays today, and other commands do nothing', () => {
    openPlanner(at(10, 9));
    press('Next day');
    act(() => void window.dispatchEvent(new CustomEvent(HOST_COMMAND_EVENT, { detail: 'go-to-yesterday' })));
    expect(heading()).toBe('WED 11 MAR');
    act(() => void window.dispatchEvent(new CustomEvent(HOST_COMMAND_EVENT, { detail: 'go-to-today' })));
    expect(header()).toEqual({ date: 'TUE 10 MAR', relative: null, today: false });
  });
});

describe('a drag held over a day button', () => {
  /** Puts the button at (100, 10) to (124, 26) in the window (jsdom lays nothing out). */
  const placeButton = (name: 'Previous day' | 'Next day') => {
    const button = screen.getByRole('button', { name });
    button.getBoundingClientRect = () => ({ left: 100, top: 10, right: 124, bottom: 26, width: 24, height: 16, x: 100, y: 10 }) as DOMRect;
    return button;
  };
  const bar = (button: HTMLElement) => button.querySelector<HTMLElement>('[aria-hidden="true"]:not(svg)');

  it('arms the button, shows a bar filling for the 600 ms of the first step and the second of each next, and the carried block follows the pointer', () => {
    openPlanner(at(10, 9), [timeBlock('a', at(10, 10), at(10, 11))], { timeouts: true });
    const next = placeButton('Next day');
    const area = screen.getByRole('group', { name: 'task a, 10 - 11AM' });
    fireEvent.pointerDown(area, { pointerId: 1, isPrimary: true, button: 0, clientX: 50, clientY: 300 });
    fireEvent.pointerMove(document, { pointerId: 1, clientX: 50, clientY: 200 });
    // Off the schedule's quarter hours (nothing is laid out here), a one-line card of the block is carried
    // under the pointer: grabbed 300 px below its top (jsdom lays nothing out), it is held by its middle.
    const carried = () => screen.queryByTestId('carried-block');
    expect([carried()?.style.top, carried()?.style.height, carried()?.textContent]).toEqual([`${200 - 16}px`, '32px', 'task a']);
    expect(next.hasAttribute('data-armed')).toBe(false);

    fireEvent.pointerMove(document, { pointerId: 1, clientX: 112, clientY: 18 });
    expect(next.hasAttribute('data-armed')).toBe(true);
    expect(screen.getByRole('button', { name: 'Previous day' }).hasAttribute('data-armed')).toBe(false);
    const first = bar(next)!;
    expect(first.style.animationDuration).toBe('600ms');
    expect([carried()?.style.left, carried()?.style.top]).toEqual(['62px', `${18 - 16}px`]);
    act(() => vi.advanceTimersByTime(600));
    expect(heading()).toBe('WED 11 MAR');
    // A new bar for the next step: its fill starts afresh, over a second.
    const second = bar(next)!;
    expect(second).not.toBe(first);
    expect(second.style.animationDuration).toBe('1000ms');
    act(() => vi.advanceTimersByTime(999));
    expect(heading()).toBe('WED 11 MAR');
    act(() => vi.advanceTimersByTime(1));
    expect(heading()).toBe('THU 12 MAR');

    fireEvent.pointerMove(document, { pointerId: 1, clientX: 112, clientY: 100 });
    expect(next.hasAttribute('data-armed')).toBe(false);
    expect(bar(next)).toBeNull();
    fireEvent.keyDown(document, { code: 'Escape', key: 'Escape' });
    expect(carried()).toBeNull();
    // The click that a release after the drag would make is swallowed until the next task.
    act(() => vi.advanceTimersByTime(1));
  });
});

describe('the schedule of the displayed day', () => {
  const BLOCKS = [
    timeBlock('yesterday', at(9, 10), at(9, 11)),
    timeBlock('today', at(10, 8, 30), at(10, 10)),
    timeBlock('tomorrow', at(11, 9), at(11, 9, 30)),
    timeBlock('lateTomorrow', at(11, 19), at(11, 20)),
  ];

  it.each([
    ['Previous day', ['yesterday-1']],
    ['Next day', ['tomorrow-1', 'lateTomorrow-1']],
  ] as const)('after "%s" draws only that day’s blocks and no present-time line; the NOW card keeps today’s', (button, shown) => {
    openPlanner(at(10, 9), BLOCKS);
    expect(shownBlocks()).toEqual(['today-1']);
    expect(presentLine()).not.toBeNull();
    expect(nowText()).toBe('task today');
    press(button);
    expect(shownBlocks()).toEqual(shown);
    expect(presentLine()).toBeNull();
    expect(nowText()).toBe('task today');
    // Every day's blocks stay in the store.
    expect(store.scheduledTasks).toHaveLength(4);
    press('Today');
    expect(shownBlocks()).toEqual(['today-1']);
    expect(presentLine()).not.toBeNull();
  });

  it('keeps the NOW card on today as the present block changes while another day is displayed', () => {
    openPlanner(at(10, 9, 58), BLOCKS);
    press('Next day');
    expect(nowText()).toBe('task today');
    act(() => vi.advanceTimersByTime(2 * 60_000));
    expect(nowText()).toBe('No task scheduled for now');
    expect(heading()).toBe('WED 11 MAR');
  });
});

describe('midnight', () => {
  it.each([
    { name: 'a display of today follows to the new today', presses: [], before: 'TUE 10 MAR', after: { date: 'WED 11 MAR', relative: null, today: false } },
    { name: 'a display of another day stays', presses: ['Next day', 'Next day'], before: 'THU 12 MAR', after: { date: 'THU 12 MAR', relative: 'Tomorrow', today: true } },
    { name: 'a display of tomorrow stays and is today', presses: ['Next day'], before: 'WED 11 MAR', after: { date: 'WED 11 MAR', relative: null, today: false } },
    { name: 'a display of yesterday stays', presses: ['Previous day'], before: 'MON 9 MAR', after: { date: 'MON 9 MAR', relative: '2 days ago', today: true } },
  ] as const)('$name', ({ presses, before, after }) => {
    openPlanner(at(10, 23, 59) + 30_000);
    for (const name of presses) press(name);
    expect(heading()).toBe(before);
    tick();
    expect(header()).toEqual(after);
  });
});

describe('undo and redo', () => {
  const undoKey = () => fireEvent.keyDown(document.body, { key: 'z', code: 'KeyZ', ctrlKey: true });
  const redoKey = () => fireEvent.keyDown(document.body, { key: 'z', code: 'KeyZ', ctrlKey: true, shiftKey: true });

  it('display the day of a block they bring back or take away', () => {
    openPlanner(at(10, 9), [timeBlock('a', at(10, 11), at(10, 12))]);
    press('Next day');
    act(() => store.scheduleTask('a', at(11, 9), at(11, 9, 30)));
    alt('Home');
    undoKey();
    expect(heading()).toBe('WED 11 MAR');
    expect(shownBlocks()).toEqual([]);
    press('Previous day');
    redoKey();
    expect(heading()).toBe('WED 11 MAR');
    expect(store.scheduledTasks.map((b) => new Date(b.startTimeMs).getDate())).toEqual([10, 11]);
    expect(shownBlocks()).toHaveLength(1);
  });

  it('stay on the displayed day when the change lies on it, or moved no block', () => {
    openPlanner(at(10, 9), [timeBlock('a', at(12, 11), at(12, 12))]);
    act(() => store.updateTask('a', 'Renamed'));
    press('Next day');
    undoKey();
    expect(heading()).toBe('WED 11 MAR');
    press('Next day');
    act(() => store.moveScheduledTask('a-1', at(12, 15)));
    undoKey();
    expect(heading()).toBe('THU 12 MAR');
  });
});

describe('a new start', () => {
  it('displays today, whatever was displayed before', () => {
    openPlanner(at(10, 9));
    press('Next day');
    cleanup();
    openPlanner(at(10, 9));
    expect(header()).toEqual({ date: 'TUE 10 MAR', relative: null, today: false });
  });
});
