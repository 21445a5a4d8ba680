import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DAY_HOLD_MS, DAY_REPEAT_MS, DayHold, dayHoldState, dayStepAt } from './dayHold';

describe('DayHold', () => {
  let steps: number[];
  let hold: DayHold;
  beforeEach(() => {
    vi.useFakeTimers();
    steps = [];
    hold = new DayHold((count) => steps.push(count));
  });
  afterEach(() => {
    hold.stop();
    vi.useRealTimers();
  });

  it('steps once the item has been held over a button for 600 ms, then no faster than once a second', () => {
    expect([DAY_HOLD_MS, DAY_REPEAT_MS]).toEqual([600, 1000]);
    hold.over(1);
    vi.advanceTimersByTime(599);
    expect(steps).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(steps).toEqual([1]);
    vi.advanceTimersByTime(999);
    expect(steps).toEqual([1]);
    vi.advanceTimersByTime(1);
    expect(steps).toEqual([1, 1]);
    // A hold of 2.6 s steps three days, where every 600 ms would have made four.
    vi.advanceTimersByTime(1000);
    expect(steps).toEqual([1, 1, 1]);
  });

  it('publishes the hold under way, for the button to show: the step, the length of each count and how many came before', () => {
    const seen: unknown[] = [];
    const stop = dayHoldState.subscribe((state) => seen.push(state));
    try {
      hold.over(-1);
      vi.advanceTimersByTime(600);
      vi.advanceTimersByTime(1000);
      hold.over(null);
      hold.over(1);
      hold.stop();
      expect(seen).toEqual([
        { step: -1, durationMs: 600, count: 0 },
        { step: -1, durationMs: 1000, count: 1 },
        { step: -1, durationMs: 1000, count: 2 },
        null,
        { step: 1, durationMs: 600, count: 0 },
        null,
      ]);
    } finally {
      stop();
    }
  });

  it('moves within the same button do not restart the count', () => {
    hold.over(-1);
    vi.advanceTimersByTime(400);
    hold.over(-1);
    vi.advanceTimersByTime(200);
    expect(steps).toEqual([-1]);
  });

  it.each([
    ['leaving the button', [null, -1]],
    ['moving straight to the other button', [1, -1]],
  ])('%s starts the count afresh', (_name, [between, back]) => {
    hold.over(-1);
    vi.advanceTimersByTime(500);
    hold.over(between);
    if (between === null) {
      vi.advanceTimersByTime(5_000);
      expect(steps).toEqual([]);
    } else {
      vi.advanceTimersByTime(500);
      expect(steps).toEqual([]);
      vi.advanceTimersByTime(100);
      expect(steps).toEqual([between]);
    }
    steps = [];
    hold.over(back);
    vi.advanceTimersByTime(599);
    expect(steps).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(steps).toEqual([back]);
  });

  it('steps no more once stopped, also when stopped by its own step', () => {
    hold.over(1);
    vi.advanceTimersByTime(300);
    hold.stop();
    vi.advanceTimersByTime(5_000);
    expect(steps).toEqual([]);

    const once = new DayHold((count) => {
      steps.push(count);
      once.stop();
    });
    once.over(1);
    vi.advanceTimersByTime(5_000);
    expect(steps).toEqual([1]);
  });
});

describe('dayStepAt', () => {
  // "Previous day" from x 10 to 40, "Next day" from 200 to 230, both from y 20 to 50.
  function page(extra = '') {
    document.body.innerHTML = `
      <button id="prev" data-day-step="-1"></button>
      <button id="next" data-day-step="1"></button>
      ${extra}`;
    const place = (id: string, left: number) =>
      (document.getElementById(id)!.getBoundingClientRect = () => ({ left, top: 20, right: left + 30, bottom: 50, width: 30, height: 30 }) as DOMRect);
    place('prev', 10);
    place('next', 200);
  }
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it.each([
    ['inside "Previous day"', 25, 35, -1],
    ['on its top left corner', 10, 20, -1],
    ['just past its right edge', 40, 35, null],
    ['inside "Next day"', 229, 49, 1],
    ['below the buttons', 215, 50, null],
    ['between them', 120, 35, null],
  ])('%s', (_name, x, y, step) => {
    page();
    expect(dayStepAt(document, { x, y })).toBe(step);
  });

  it('passes over an element marked with no usable step', () => {
    page('<button id="odd" data-day-step="soon"></button>');
    document.getElementById('odd')!.getBoundingClientRect = () => ({ left: 0, top: 0, right: 300, bottom: 300, width: 300, height: 300 }) as DOMRect;
    expect(dayStepAt(document, { x: 120, y: 35 })).toBeNull();
    expect(dayStepAt(document, { x: 25, y: 35 })).toBe(-1);
  });
});
