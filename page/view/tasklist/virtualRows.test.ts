import { describe, expect, it } from 'vitest';
import { covers, fillerHeight, layOut, rowsIn, runsToDraw, type Run } from './virtualRows';

// Ten rows 8 px apart: row 3 measured at 40 px, row 7 at 32 px, the rest
// unmeasured at the 16 px estimate. Tops: 0 24 48 72 120 144 168 192 232 256; height 280 with the last gap.
const ids = Array.from({ length: 10 }, (_, i) => `t${i}`);
const measured = new Map([
  ['t3', 40],
  ['t7', 32],
]);
const layout = layOut(ids, (id) => measured.get(id), 16, 8);

describe('laying out rows', () => {
  it('places each row after the ones above it, measured or estimated, each followed by its gap', () => {
    expect(Array.from(layout.starts)).toEqual([0, 24, 48, 72, 120, 144, 168, 192, 232, 256, 280]);
  });

  it('lays out an empty list as nothing', () => {
    expect(Array.from(layOut([], () => 16, 16, 8).starts)).toEqual([0]);
  });
});

describe('the rows a stretch of the list reaches', () => {
  it.each<[string, number, number, Run]>([
    ['the first rows from the top', 0, 50, { from: 0, to: 3 }],
    ['a stretch beginning in a gap counts the row above it', 20, 30, { from: 0, to: 2 }],
    ['a stretch ending on a row top leaves that row out', 24, 48, { from: 1, to: 2 }],
    ['inside a tall row', 80, 100, { from: 3, to: 4 }],
    ['beyond both ends', -500, 5000, { from: 0, to: 10 }],
    ['above the list', -500, -10, { from: 0, to: 0 }],
    ['below the list', 300, 900, { from: 0, to: 0 }],
    ['the last row', 260, 400, { from: 9, to: 10 }],
    ['an empty stretch', 100, 100, { from: 0, to: 0 }],
  ])('%s', (_n, top, bottom, expected) => {
    expect(rowsIn(layout, top, bottom)).toEqual(expected);
  });

  it('finds none in an empty list', () => {
    expect(rowsIn(layOut([], () => 16, 16, 8), -100, 100)).toEqual({ from: 0, to: 0 });
  });

  it.each<[string, Run, Run, boolean]>([
    ['a run within', { from: 2, to: 8 }, { from: 3, to: 8 }, true],
    ['a run reaching past the end', { from: 2, to: 8 }, { from: 3, to: 9 }, false],
    ['a run starting before', { from: 2, to: 8 }, { from: 1, to: 4 }, false],
    ['an empty run', { from: 2, to: 8 }, { from: 0, to: 0 }, true],
  ])('covers %s: %s', (_n, outer, inner, expected) => {
    expect(covers(outer, inner)).toBe(expected);
  });
});

describe('the runs of rows drawn', () => {
  it.each<[string, number, Run[], number[], Run[]]>([
    ['the window alone', 100, [{ from: 40, to: 60 }], [], [{ from: 40, to: 60 }]],
    [
      'the first and last rows and a focused row with its neighbours, far from the window',
      100,
      [{ from: 40, to: 60 }],
      [0, 99, 79, 80, 81],
      [
        { from: 0, to: 1 },
        { from: 40, to: 60 },
        { from: 79, to: 82 },
        { from: 99, to: 100 },
      ],
    ],
    ['kept rows touching the window join it', 100, [{ from: 40, to: 60 }], [39, 60, 61], [{ from: 39, to: 62 }]],
    ['a kept row inside the window adds nothing', 100, [{ from: 40, to: 60 }], [45, 45], [{ from: 40, to: 60 }]],
    [
      'a second stretch (where a dragged row is held) apart from the window, or overlapping it',
      100,
      [{ from: 40, to: 60 }, { from: 70, to: 75 }, { from: 72, to: 80 }],
      [],
      [
        { from: 40, to: 60 },
        { from: 70, to: 80 },
      ],
    ],
    ['indices outside the list (no focus, no drag, an empty list) are ignored', 3, [{ from: 0, to: 3 }], [-1, 3, 2.5], [{ from: 0, to: 3 }]],
    ['a window past a list that shrank is cut to the list', 5, [{ from: 3, to: 60 }], [0, 4], [{ from: 0, to: 1 }, { from: 3, to: 5 }]],
    ['nothing for an empty list', 0, [{ from: 0, to: 0 }], [0, -1], []],
  ])('%s', (_n, count, around, keep, expected) => {
    expect(runsToDraw(count, around, keep)).toEqual(expected);
  });

  // The list with fillers is as tall as the list with every row drawn: a filler and its gap stand for the rows and their gaps.
  it.each([
    [0, 10],
    [1, 4],
    [4, 9],
    [3, 4],
  ])('a filler for rows %i to %i is as tall as those rows and the gaps between them', (from, to) => {
    const rows = ids.slice(from, to).map((id) => measured.get(id) ?? 16);
    expect(fillerHeight(layout, from, to)).toBe(rows.reduce((a, b) => a + b, 0) + 8 * (rows.length - 1));
  });

  it('has no filler for no rows', () => {
    expect(fillerHeight(layout, 4, 4)).toBe(0);
  });
});
