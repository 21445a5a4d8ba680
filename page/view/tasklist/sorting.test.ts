import { describe, expect, it } from 'vitest';
import type { ClientRect } from '@dnd-kit/core';
import { verticalListSorting } from './sorting';

const rect = (top: number, height: number): ClientRect => ({ top, height, left: 0, width: 190, right: 190, bottom: top + height });
// Rows A B C D, 16 px high, 8 px apart; in the second list B is 32 px high and C's gap below is 12 px.
const even = [rect(0, 16), rect(24, 16), rect(48, 16), rect(72, 16)];
const uneven = [rect(0, 16), rect(24, 32), rect(64, 16), rect(92, 16)];

function shifts(rects: ClientRect[], activeIndex: number, overIndex: number) {
  return rects.map((_, index) => verticalListSorting({ rects, activeIndex, overIndex, index, activeNodeRect: rects[activeIndex] })?.y ?? null);
}

describe('vertical list sorting', () => {
  it.each([
    ['A over C', even, 0, 2, [null, -24, -24, 0]],
    ['D over B', even, 3, 1, [0, 24, 24, null]],
    ['A over itself', even, 0, 0, [null, 0, 0, 0]],
    ['B over D with its own height', uneven, 1, 3, [0, null, -40, -44]],
    ['D over A, gaps below each row', uneven, 3, 0, [24, 24, 28, null]],
  ])('%s', (_n, rects, active, over, expected) => {
    expect(shifts(rects, active, over)).toEqual(expected);
  });
});
