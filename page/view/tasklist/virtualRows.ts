// The arithmetic of a list that draws only the rows near the window: where
// each row stands (from the heights measured so far and an estimate for the
// rest), which rows a stretch of the list covers, and which runs of rows are
// drawn, the rows between runs standing in as one filler of their height.
// Pure, so that it is tested without a layout.

/** A run of rows drawn one after the other: indices `from` up to, not including, `to`. */
export interface Run {
  from: number;
  to: number;
}

/**
 * The list's vertical layout: `starts[i]` is the top of row i from the top of
 * the list, and `starts[n]` the list's height plus one gap (each row is
 * followed by `gap`, the last one too, which makes the sums uniform).
 */
export interface RowLayout {
  starts: Float64Array;
  gap: number;
}

/** Lays out the rows `ids` with the heights known so far, `estimate` for each row not measured yet. */
export function layOut(ids: readonly string[], heightOf: (id: string) => number | undefined, estimate: number, gap: number): RowLayout {
  const starts = new Float64Array(ids.length + 1);
  let y = 0;
  for (let i = 0; i < ids.length; i++) {
    starts[i] = y;
    y += (heightOf(ids[i]) ?? estimate) + gap;
  }
  starts[ids.length] = y;
  return { starts, gap };
}

/** The number of rows whose top lies at or above `y`: a binary search over the starts. */
function rowsStartingBy({ starts }: RowLayout, y: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (starts[mid] <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The rows that reach into the stretch from `top` to `bottom` (list
 * coordinates; either may lie beyond the list), gaps counted with the row
 * above them; an empty run when the stretch misses every row.
 */
export function rowsIn(layout: RowLayout, top: number, bottom: number): Run {
  const n = layout.starts.length - 1;
  if (n === 0 || bottom <= 0 || top >= layout.starts[n] || bottom <= top) return { from: 0, to: 0 };
  // The row the top falls in: the last one starting at or above it.
  const from = Math.max(rowsStartingBy(layout, top) - 1, 0);
  // Every row starting above the bottom.
  const to = Math.min(Math.max(rowsStartingBy(layout, bottom - 1e-6), from + 1), n);
  return { from, to };
}

/** Whether run `inner` lies within run `outer`; an empty run lies within any. */
export function covers(outer: Run, inner: Run): boolean {
  return inner.from >= inner.to || (outer.from <= inner.from && inner.to <= outer.to);
}

/**
 * The runs drawn for a list of `count` rows: the stretches `around` plus
 * each row of `keep` (indices outside the list are ignored), in order, with
 * runs that touch or overlap joined into one.
 */
export function runsToDraw(count: number, around: readonly Run[], keep: readonly number[]): Run[] {
  const runs: Run[] = [];
  for (const run of around) {
    const from = Math.max(run.from, 0);
    const to = Math.min(run.to, count);
    if (from < to) runs.push({ from, to });
  }
  for (const i of keep) if (Number.isInteger(i) && i >= 0 && i < count) runs.push({ from: i, to: i + 1 });
  runs.sort((a, b) => a.from - b.from);
  const joined: Run[] = [];
  for (const run of runs) {
    const last = joined[joined.length - 1];
    if (last && run.from <= last.to) last.to = Math.max(last.to, run.to);
    else joined.push({ ...run });
  }
  return joined;
}

/**
 * The height of one filler that stands in for rows `from` to `to`: their
 * heights and the gaps between them, not the gap after the last, which the
 * list keeps after the filler as it would after that row.
 */
export function fillerHeight({ starts, gap }: RowLayout, from: number, to: number): number {
  return to > from ? starts[to] - starts[from] - gap : 0;
}
