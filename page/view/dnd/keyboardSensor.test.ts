import { describe, expect, it } from 'vitest';
import { scrollToShow } from './keyboardSensor';

describe('scrollToShow', () => {
  // A 700 px view over a 1400 px page: scroll positions 0 to 700.
  it.each([
    ['already in view', 100, 200, 50, 50],
    ['touching the bottom edge', 600, 750, 50, 50],
    ['below: just far enough down', 800, 900, 50, 200],
    ['above: just far enough up', 30, 130, 50, 30],
    ['taller than the view: its start wins', 100, 900, 300, 100],
    ['past the end of the page: stops at the end', 1380, 1450, 0, 700],
    ['before the start of the page: stops at 0', -32, 16, 10, 0],
  ])('%s', (_name, start, end, view, expected) => {
    expect(scrollToShow(start, end, view, 700, 700)).toBe(expected);
  });

  it('never scrolls a page that fits its view', () => {
    expect(scrollToShow(800, 900, 0, 700, -100)).toBe(0);
  });
});
