/** A row's vertical extent on the page's content, measured when the drag started. */
export interface Span {
  top: number;
  height: number;
}

/**
 * Space between row i and its neighbour on the side the dragged row comes
 * from (or else its other side); undefined when the row or both neighbours
 * have no place (a long list draws only some of its rows).
 */
function gapOf(s: readonly (Span | undefined)[], i: number, activeIndex: number): number | undefined {
  const current = s[i];
  if (!current) return undefined;
  const above = s[i - 1];
  const below = s[i + 1];
  const gapAbove = above ? current.top - (above.top + above.height) : undefined;
  const gapBelow = below ? below.top - (current.top + current.height) : undefined;
  return activeIndex < i ? (gapAbove ?? gapBelow) : (gapBelow ?? gapAbove);
}

/** The gap row i closes or opens; a row without a measured gap takes the dragged row's, as the list's gaps are even. */
function gapNext(s: readonly (Span | undefined)[], i: number, activeIndex: number): number {
  return gapOf(s, i, activeIndex) ?? gapOf(s, activeIndex, activeIndex) ?? 0;
}

/**
 * Vertical list sorting: how far row `index` moves down (negative: up) while
 * the row at `activeIndex` is held over the row at `overIndex`. Rows between
 * the dragged row's place and the target move by the dragged row's height
 * plus their gap towards its old place; the others, and the dragged row
 * itself (it follows the pointer), do not move. Rows without a place (not
 * drawn) move as their drawn neighbours would.
 */
export function sortShift(spans: readonly (Span | undefined)[], activeIndex: number, overIndex: number, index: number): number {
  const active = spans[activeIndex];
  if (!active || index === activeIndex) return 0;
  const shift = active.height + gapNext(spans, index, activeIndex);
  if (activeIndex < index && index <= overIndex) return -shift;
  if (overIndex <= index && index < activeIndex) return shift;
  return 0;
}
