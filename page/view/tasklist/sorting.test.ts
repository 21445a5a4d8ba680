import { describe, expect, it } from 'vitest';
import { sortShift, type Span } from './sorting';

const span = (top: number, height: number): Span => ({ top, height });
// Rows A B C D, 16 px high, 8 px apart; in the second list B is 32 px high and C's gap below is 12 px.
const even = [span(0, 16), span(24, 16), span(48, 16), span(72, 16)];
const uneven = [span(0, 16), span(24, 32), span(64, 16), span(92, 16)];

// Six even rows of which only A, B, E and F are drawn (C and D have no place).
const sparse: (Span | undefined)[] = [span(0, 16), span(24, 16), undefined, undefined, span(96, 16), span(120, 16)];
// Only the dragged row is drawn, far from the rest.
const alone: (Span | undefined)[] = [undefined, undefined, span(48, 16), undefined];

const shifts = (spans: (Span | undefined)[], activeIndex: number, overIndex: number) => spans.map((_, index) => sortShift(spans, activeIndex, overIndex, index));

describe('vertical list sorting', () => {
  // The dragged row itself never shifts: it follows the pointer.
  it.each([
    ['A over C', even, 0, 2, [0, -24, -24, 0]],
    ['D over B', even, 3, 1, [0, 24, 24, 0]],
    ['A over itself', even, 0, 0, [0, 0, 0, 0]],
    ['B over D with its own height', uneven, 1, 3, [0, 0, -40, -44]],
    ['D over A, gaps below each row', uneven, 3, 0, [24, 24, 28, 0]],
    ['a single row over itself', [span(0, 16)], 0, 0, [0]],
    ['A over E across rows not drawn, which take the even gap', sparse, 0, 4, [0, -24, -24, -24, -24, 0]],
    ['F over B across rows not drawn', sparse, 5, 1, [0, 24, 24, 24, 24, 0]],
    ['a dragged row with no drawn neighbour moves the others by its height alone', alone, 2, 0, [16, 16, 0, 0]],
  ])('%s', (_n, spans, active, over, expected) => {
    expect(shifts(spans, active, over)).toEqual(expected);
  });
});
