import { describe, expect, it } from 'vitest';
import type { ClientRect, DroppableContainer } from '@dnd-kit/core';
import { intersectionOverUnion, overlapRatio } from './collision';

const rect = (left: number, top: number, width: number, height: number): ClientRect => ({
  left,
  top,
  width,
  height,
  right: left + width,
  bottom: top + height,
});

// Slots of the grid: 170 px wide, 15 px high, from y = 0.
const slotRect = (i: number) => rect(0, i * 15, 170, 15);

function detect(dragged: ClientRect, targets: [string, ClientRect][]) {
  const containers = targets.map(([id]) => ({ id }) as unknown as DroppableContainer);
  return intersectionOverUnion({
    active: null as never,
    collisionRect: dragged,
    droppableRects: new Map(targets),
    droppableContainers: containers,
    pointerCoordinates: null,
  }).map((c) => [c.id, c.data?.value]);
}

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

describe('intersectionOverUnion', () => {
  it('ranks targets by overlap and leaves out those with ratio 0', () => {
    expect(detect(rect(0, 20, 170, 15), [0, 1, 2, 3].map((i) => [`s${i}`, slotRect(i)]))).toEqual([
      ['s1', 0.5],
      ['s2', 0.2],
    ]);
  });

  it('gives equal ratios to the target registered first', () => {
    // A 30-minute block lying exactly over two slots overlaps both alike.
    const slots: [string, ClientRect][] = [0, 1, 2, 3].map((i) => [`s${i}`, slotRect(i)]);
    expect(detect(rect(0, 15, 170, 30), slots)[0]).toEqual(['s1', 0.5]);
    expect(detect(rect(0, 15, 170, 30), [...slots].reverse())[0]).toEqual(['s2', 0.5]);
  });

  it('moves a 60-minute block to the next quarter when it lies 1 px below its place, not when 1 px above', () => {
    const slots: [string, ClientRect][] = Array.from({ length: 12 }, (_, i) => [`s${i}`, slotRect(i)]);
    expect(detect(rect(0, 61, 170, 60), slots)[0][0]).toBe('s5');
    expect(detect(rect(0, 59, 170, 60), slots)[0][0]).toBe('s4');
  });

  it('returns nothing without overlap', () => {
    expect(detect(rect(500, 500, 10, 10), [['s0', slotRect(0)]])).toEqual([]);
  });

  it('reads a measured rectangle again only when the page has scrolled since', () => {
    // Like dnd-kit's measured rectangles: each read of an edge adds the scroll since measuring.
    let reads = 0;
    const measuredAt = { x: 0, y: 0 };
    const measured = (left: number, top: number): ClientRect => {
      const shift = (axis: 'x' | 'y') => {
        reads++;
        return measuredAt[axis] - (axis === 'x' ? window.scrollX : window.scrollY);
      };
      return {
        width: 170,
        height: 15,
        get left() { return left + shift('x'); },
        get right() { return left + 170 + shift('x'); },
        get top() { return top + shift('y'); },
        get bottom() { return top + 15 + shift('y'); },
      };
    };
    const slots: [string, ClientRect][] = [0, 1, 2, 3].map((i) => [`s${i}`, measured(0, i * 15)]);
    const scrollTo = (y: number) => Object.defineProperty(window, 'scrollY', { value: y, configurable: true });
    try {
      expect(detect(rect(0, 15, 170, 15), slots)[0]).toEqual(['s1', 1]);
      const afterFirstPass = reads;
      expect(detect(rect(0, 30, 170, 15), slots)[0]).toEqual(['s2', 1]);
      expect(reads).toBe(afterFirstPass);
      // The page scrolled 15 px down: every slot now lies 15 px higher on screen.
      scrollTo(15);
      expect(detect(rect(0, 30, 170, 15), slots)[0]).toEqual(['s3', 1]);
      expect(reads).toBeGreaterThan(afterFirstPass);
    } finally {
      scrollTo(0);
    }
  });
});
