import { describe, expect, it } from 'vitest';
import { EDGE_BAND, EdgeAutoScroller, FASTEST, SLOWEST, edgeScrollSpeed } from './edgeAutoScroll';

describe('edgeScrollSpeed in a 700 px window', () => {
  it.each([
    ['middle of the window', 350, 0],
    ['just outside the top band', EDGE_BAND, 0],
    ['just outside the bottom band', 700 - EDGE_BAND, 0],
    ['halfway into the bottom band', 700 - EDGE_BAND / 2, (SLOWEST + FASTEST) / 2],
    ['on the bottom edge', 700, FASTEST],
    ['below the window', 900, FASTEST],
    ['halfway into the top band', EDGE_BAND / 2, -(SLOWEST + FASTEST) / 2],
    ['on the top edge', 0, -FASTEST],
    ['above the window', -50, -FASTEST],
  ])('%s', (_name, y, speed) => {
    expect(edgeScrollSpeed(y, 700)).toBe(speed);
  });

  it('speeds up the deeper the pointer is in a band', () => {
    const speeds = [0, 12, 24, 36, 47].map((d) => edgeScrollSpeed(700 - EDGE_BAND + 1 + d, 700));
    expect([...speeds].sort((a, b) => a - b)).toEqual(speeds);
    expect(new Set(speeds).size).toBe(speeds.length);
  });

  it('keeps the bands within a quarter of a short window each', () => {
    expect(edgeScrollSpeed(100, 160)).toBe(0);
    expect(edgeScrollSpeed(121, 160)).toBeGreaterThan(0);
  });
});

/** A window whose frames are run by hand. */
function fakeWindow(innerHeight = 700) {
  let frames = new Map<number, FrameRequestCallback>();
  let next = 1;
  const scrolled: number[] = [];
  const win = {
    innerHeight,
    performance: { now: () => 0 },
    requestAnimationFrame: (cb: FrameRequestCallback) => {
      frames.set(next, cb);
      return next++;
    },
    cancelAnimationFrame: (id: number) => frames.delete(id),
    scrollBy: (_x: number, y: number) => scrolled.push(y),
    addEventListener: () => {},
  };
  const runFrame = (time: number) => {
    const due = frames;
    frames = new Map();
    due.forEach((cb) => cb(time));
  };
  return { win: win as unknown as Window, scrolled, runFrame, pending: () => frames.size };
}

describe('EdgeAutoScroller', () => {
  it('scrolls down every frame while the pointer is in the bottom band, by speed × time', () => {
    const { win, scrolled, runFrame } = fakeWindow();
    const scroller = new EdgeAutoScroller(win);
    scroller.follow(700);
    runFrame(16);
    runFrame(32);
    expect(scrolled).toEqual([Math.trunc((FASTEST * 16) / 1000), Math.trunc((FASTEST * 16) / 1000)]);
  });

  it('scrolls up in the top band', () => {
    const { win, scrolled, runFrame } = fakeWindow();
    new EdgeAutoScroller(win).follow(0);
    runFrame(20);
    expect(scrolled).toEqual([-24]);
  });

  it('stops at once when the pointer leaves the band, and when told to', () => {
    const { win, scrolled, runFrame, pending } = fakeWindow();
    const scroller = new EdgeAutoScroller(win);
    scroller.follow(700);
    runFrame(16);
    scroller.follow(350);
    expect(pending()).toBe(0);
    runFrame(32);
    scroller.follow(700);
    scroller.stop();
    runFrame(48);
    expect(scrolled).toHaveLength(1);
  });

  it('adds up fractions of a pixel at the slowest speed, and does not jump after a late frame', () => {
    const { win, scrolled, runFrame } = fakeWindow();
    new EdgeAutoScroller(win).follow(700 - EDGE_BAND + 0.001);
    for (let t = 1; t <= 100; t++) runFrame(t);
    // 100 ms at about the slowest speed: 15 px, one pixel at a time.
    expect(scrolled.reduce((a, b) => a + b, 0)).toBe(15);
    expect(Math.max(...scrolled)).toBe(1);
    runFrame(5000);
    expect(scrolled.at(-1)).toBeLessThanOrEqual(Math.ceil((SLOWEST * 50) / 1000));
  });
});
