import { describe, expect, it } from 'vitest';
import { bestTarget, overlapRatio, type Rect } from './collision';

const rect = (left: number, top: number, width: number, height: number): Rect => ({ left, top, width, height });

// Slots of the grid: 170 px wide, 15 px high, from y = 0.
const slots = (count: number) => Array.from({ length: count }, (_, i) => ({ target: `s${i}`, rect: rect(0, i * 15, 170, 15) }));

describe('overlapRatio', () => {
  it.each([
    ['identical', rect(0, 0, 10, 10), rect(0, 0, 10, 10), 1],
    ['half covered', rect(0, 0, 10, 10), rect(5, 0, 10, 10), 0.3333],
    ['edge contact only', rect(0, 0, 10, 10), rect(10, 0, 10, 10), 0],
    ['apart', rect(0, 0, 10, 10), rect(50, 50, 10, 10), 0],
    ['rounded to 4 places', rect(0, 0, 3, 1), rect(0, 0, 7, 1), 0.4286],
    ['rounds a fifth decimal of 5 up', rect(0, 0, 1, 1), rect(0, 0, 8, 1), 0.125],
  ])('%s', (_n, a, b, value) => {
    expect(overlapRatio(a, b)).toBe(value);
    expect(overlapRatio(b, a)).toBe(value);
  });
});

describe('bestTarget', () => {
  it('takes the target with the largest overlap, wherever it stands', () => {
    // 0.5 with s1, 0.2 with s2.
    expect(bestTarget(rect(0, 20, 170, 15), slots(4))).toBe('s1');
    expect(bestTarget(rect(0, 20, 170, 15), slots(4).reverse())).toBe('s1');
  });

  it('gives equal ratios to the target that comes first', () => {
    // A 30-minute block lying exactly over two slots overlaps both alike.
    expect(bestTarget(rect(0, 15, 170, 30), slots(4))).toBe('s1');
    expect(bestTarget(rect(0, 15, 170, 30), slots(4).reverse())).toBe('s2');
  });

  it('moves a 60-minute block to the next quarter when it lies 1 px below its place, not when 1 px above', () => {
    expect(bestTarget(rect(0, 61, 170, 60), slots(12))).toBe('s5');
    expect(bestTarget(rect(0, 59, 170, 60), slots(12))).toBe('s4');
  });

  it.each([
    ['apart', rect(500, 500, 10, 10)],
    ['touching the last slot only', rect(0, 60, 170, 15)],
  ])('is null for a rectangle %s', (_n, dragged) => {
    expect(bestTarget(dragged, slots(4))).toBeNull();
  });
});
