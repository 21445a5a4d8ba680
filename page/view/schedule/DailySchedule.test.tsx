import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { PlannerDndContext } from '../dnd/PlannerDndContext';
import type { TimeBlock } from '../../store/types';
import { DailySchedule } from './DailySchedule';
import { CLOCK_PERIOD_MS } from './useScheduleClock';
import { displayedDay } from '../displayedDay';
import { renderWithStore, storageWith, store, timeBlock } from '../testSupport';

// Tuesday 10 March 2026 in Europe/Berlin (the view project's zone).
const at = (h: number, m: number, d = 10) => new Date(2026, 2, d, h, m).getTime();

function renderSchedule(now: number, blocks: TimeBlock[] = []) {
  vi.useFakeTimers({ now, toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
  // As the planner page does when it opens.
  displayedDay.reset(now);
  return renderWithStore(
    <PlannerDndContext>
      <DailySchedule />
    </PlannerDndContext>,
    storageWith(now, blocks),
  );
}

const grid = () => screen.getByTestId('schedule-grid');
const shownBlocks = () => [...grid().querySelectorAll<HTMLElement>('[data-instance-id]')].map((e) => e.dataset.instanceId);

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DailySchedule grid', () => {
  it('draws 13 hour labels with PM at 12, 13 hour lines, 48 quarter lines and 49 slots', () => {
    renderSchedule(at(10, 20));
    expect(screen.getByText('SCHEDULE')).toBeTruthy();
    const labels = [...document.querySelectorAll<HTMLElement>('[data-hour]')];
    expect(labels.map((l) => l.textContent)).toEqual(['8', '9', '10', '11', 'PM12', '1', '2', '3', '4', '5', '6', '7', '8']);
    expect(labels.slice(0, 12).map((l) => l.style.height)).toEqual(Array(12).fill('60px'));
    expect(grid().querySelectorAll('[data-line="hour"]')).toHaveLength(13);
    expect(grid().querySelectorAll('[data-line="quarter"]')).toHaveLength(48);
    const slots = [...grid().querySelectorAll<HTMLElement>('[data-time]')];
    expect(slots).toHaveLength(49);
    expect(slots.map((s) => s.dataset.time).slice(0, 5)).toEqual(['8:00', '8:15', '8:30', '8:45', '9:00']);
    expect(slots[48].dataset.time).toBe('20:00');
    expect(grid().style.height).toBe('721px');
  });

  it('shows the present-time line with its dot at the present minute', () => {
    renderSchedule(at(10, 20));
    const line = screen.getByTestId('present-line');
    expect(line.style.top).toBe('140px');
    expect(line.children).toHaveLength(1);
  });

  it('hides the line outside 08:00 to 20:00 and moves it with the clock', () => {
    renderSchedule(at(19, 59));
    expect(screen.getByTestId('present-line').style.top).toBe('719px');
    act(() => vi.advanceTimersByTime(CLOCK_PERIOD_MS));
    expect(screen.getByTestId('present-line').style.top).toBe('720px');
    act(() => vi.advanceTimersByTime(CLOCK_PERIOD_MS));
    expect(screen.queryByTestId('present-line')).toBeNull();
  });

  it('moves to the new day within a minute after midnight: yesterday leaves the view, not the store', () => {
    renderSchedule(at(23, 59, 10), [timeBlock('today', at(9, 0, 10), at(10, 0, 10)), timeBlock('tomorrow', at(9, 0, 11), at(9, 30, 11))]);
    expect(shownBlocks()).toEqual(['today-1']);
    act(() => vi.advanceTimersByTime(CLOCK_PERIOD_MS));
    expect(shownBlocks()).toEqual(['tomorrow-1']);
    expect(store.scheduledTasks).toHaveLength(2);
  });
});

describe('DailySchedule blocks', () => {
  it('draws the shown day in time order, to be read and reached with Tab that way, and raises the block holding the present moment above the others', () => {
    renderSchedule(at(10, 20), [
      timeBlock('late', at(15, 0), at(16, 0)),
      timeBlock('now', at(10, 0), at(11, 0)),
      timeBlock('early', at(8, 0), at(8, 30)),
      timeBlock('same', at(10, 0), at(10, 15)),
    ]);
    expect(shownBlocks()).toEqual(['early-1', 'same-1', 'now-1', 'late-1']);
    const level = (id: string) => grid().querySelector<HTMLElement>(`[data-instance-id="${id}"]`)!.style.zIndex;
    expect(['early-1', 'same-1', 'now-1', 'late-1'].map(level)).toEqual(['10', '10', '11', '10']);
  });

  it('places each block by its local time of day', () => {
    renderSchedule(at(7, 0), [timeBlock('a', at(9, 15), at(10, 45))]);
    const card = grid().querySelector<HTMLElement>('[data-instance-id="a-1"]')!;
    expect(card.style.top).toBe('75px');
    expect(card.style.height).toBe('90px');
  });

  it('places blocks right on the spring-forward day', () => {
    renderSchedule(at(7, 0, 29), [timeBlock('a', at(9, 0, 29), at(10, 30, 29))]);
    const card = grid().querySelector<HTMLElement>('[data-instance-id="a-1"]')!;
    expect([card.style.top, card.style.height]).toEqual(['60px', '90px']);
  });

  it('removes a block with its cross button', () => {
    renderSchedule(at(7, 0), [timeBlock('a', at(9, 0), at(10, 0))]);
    fireEvent.click(screen.getByRole('button', { name: 'Remove from schedule' }));
    expect(store.scheduledTasks).toEqual([]);
    expect(shownBlocks()).toEqual([]);
  });

  it.each([
    // Made in this order; the next by time is what counts.
    ['the next block by time', 'nine-1', 'ten'],
    ['the schedule when no block follows', 'ten-1', null],
  ])('a block removed from the keyboard hands the focus to %s', (_n, removed, next) => {
    renderSchedule(at(7, 0), [timeBlock('ten', at(10, 0), at(10, 30)), timeBlock('nine', at(9, 0), at(9, 30))]);
    const card = grid().querySelector(`[data-instance-id="${removed}"]`)!;
    const cross = card.querySelector<HTMLButtonElement>('button[aria-label="Remove from schedule"]')!;
    act(() => cross.focus());
    fireEvent.click(cross, { detail: 0 });
    expect(shownBlocks()).not.toContain(removed);
    const focused = document.activeElement as HTMLElement;
    if (next) expect(focused.getAttribute('aria-label')).toBe(`task ${next}, 10 - 10:30AM`);
    else expect(focused).toBe(screen.getByRole('region', { name: 'SCHEDULE' }));
    expect(focused.hasAttribute('data-pointer-focus')).toBe(false);
  });

  it('a block removed with a click while another control has the focus leaves it there', () => {
    renderSchedule(at(7, 0), [timeBlock('nine', at(9, 0), at(9, 30)), timeBlock('ten', at(10, 0), at(10, 30))]);
    const other = grid().querySelector<HTMLElement>('[data-instance-id="ten-1"] [tabindex="0"]')!;
    act(() => other.focus());
    fireEvent.click(grid().querySelector('[data-instance-id="nine-1"] button')!, { detail: 1 });
    expect(shownBlocks()).toEqual(['ten-1']);
    expect(document.activeElement).toBe(other);
  });

  it('commits a resize through the store and redraws the same view with the stored end', () => {
    renderSchedule(at(7, 0), [timeBlock('a', at(9, 0), at(9, 30))]);
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const before = grid().querySelector('[data-instance-id="a-1"]');
    const resize = (clientY: number) => {
      fireEvent.mouseDown(screen.getByTestId('resize-handle'), { button: 0 });
      fireEvent.pointerMove(document, { clientY });
      fireEvent.pointerUp(document);
    };
    resize(60);
    expect(store.scheduledTasks[0].endTimeMs).toBe(at(10, 0));
    const after = grid().querySelector<HTMLElement>('[data-instance-id="a-1"]')!;
    expect(after).toBe(before);
    expect(after.style.height).toBe('60px');
    expect(log).toHaveBeenCalledWith('DailySchedule: handleResizeTask called with timestamp', 'a-1', at(10, 0), expect.any(String));
    // Nothing of the resize outlives it: later changes of the stored end are drawn, and so is the next resize.
    act(() => store.expandTaskDuration('a-1', at(11, 0)));
    expect(after.style.height).toBe('120px');
    resize(45);
    expect(store.scheduledTasks[0].endTimeMs).toBe(at(9, 45));
    expect(after.style.height).toBe('45px');
    log.mockRestore();
  });
});
