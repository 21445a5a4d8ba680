import type { ClientRect } from '@dnd-kit/core';
import type { SortingStrategy } from '@dnd-kit/sortable';

interface Span {
  top: number;
  height: number;
}

// The rectangles dnd-kit hands over add the scroll since measuring on every
// read of an edge, and the strategy runs once per row; read them once per set.
const spansOf = new WeakMap<ClientRect[], Span[]>();
function spans(rects: ClientRect[]): Span[] {
  let cached = spansOf.get(rects);
  if (!cached) {
    cached = rects.map((r) => ({ top: r.top, height: r.height }));
    spansOf.set(rects, cached);
  }
  return cached;
}

/** Space between row i and its neighbour on the side the dragged row comes from. */
function gapNext(s: Span[], i: number, activeIndex: number): number {
  const current = s[i];
  const above = s[i - 1];
  const below = s[i + 1];
  if (!current) return 0;
  const gapAbove = above ? current.top - (above.top + above.height) : undefined;
  const gapBelow = below ? below.top - (current.top + current.height) : undefined;
  return (activeIndex < i ? (gapAbove ?? gapBelow) : (gapBelow ?? gapAbove)) ?? 0;
}

/**
 * Vertical list sorting: rows between the dragged row's place and the target
 * move by the dragged row's height plus their gap towards its old place; the
 * dragged row itself follows the pointer (the drag context moves it).
 */
export const verticalListSorting: SortingStrategy = ({ activeIndex, activeNodeRect, index, rects, overIndex }) => {
  const s = spans(rects);
  const active = s[activeIndex] ?? activeNodeRect;
  if (!active || index === activeIndex) return null;
  const shift = active.height + gapNext(s, index, activeIndex);
  const y = activeIndex < index && index <= overIndex ? -shift : overIndex <= index && index < activeIndex ? shift : 0;
  return { x: 0, y, scaleX: 1, scaleY: 1 };
};
