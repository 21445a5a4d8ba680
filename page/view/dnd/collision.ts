import type { ClientRect, Collision, CollisionDetection } from '@dnd-kit/core';

/**
 * Area of the intersection of two rectangles over the area of their union,
 * rounded to four decimal places; 0 when they only touch or do not meet.
 */
export function overlapRatio(a: ClientRect, b: ClientRect): number {
  const left = Math.max(a.left, b.left);
  const top = Math.max(a.top, b.top);
  const right = Math.min(a.left + a.width, b.left + b.width);
  const bottom = Math.min(a.top + a.height, b.top + b.height);
  if (left >= right || top >= bottom) return 0;
  const intersection = (right - left) * (bottom - top);
  const union = a.width * a.height + b.width * b.height - intersection;
  return Math.round((intersection / union) * 10_000) / 10_000;
}

interface EdgesRead {
  scrollX: number;
  scrollY: number;
  left: number;
  top: number;
}

/**
 * The left and top edges of each measured rectangle as last read, with the
 * page's scroll at that read. dnd-kit's measured rectangles add the scroll
 * since measuring on every read of an edge, which reads the scroll position
 * of each target's scrolling ancestors: hundreds of reads per pointer move.
 * Only the page itself scrolls (nothing inside it has a scroll box of its
 * own), so an edge read at the same page scroll is still right; a new
 * measurement is a new rectangle, and is read afresh.
 */
const edgesRead = new WeakMap<ClientRect, EdgesRead>();

function edgesOf(measured: ClientRect, scrollX: number, scrollY: number): EdgesRead {
  let edges = edgesRead.get(measured);
  if (!edges || edges.scrollX !== scrollX || edges.scrollY !== scrollY) {
    edges = { scrollX, scrollY, left: measured.left, top: measured.top };
    edgesRead.set(measured, edges);
  }
  return edges;
}

/**
 * Drop targets ranked by overlap with the dragged rectangle, best first.
 * Targets come in the order they registered and the sort is stable, so on
 * equal ratios the target registered first wins; ratio 0 is left out.
 */
export const intersectionOverUnion: CollisionDetection = ({ collisionRect, droppableRects, droppableContainers }) => {
  const hits: Collision[] = [];
  const { scrollX, scrollY } = window;
  for (const container of droppableContainers) {
    const measured = droppableRects.get(container.id);
    if (!measured) continue;
    const { left, top } = edgesOf(measured, scrollX, scrollY);
    const { width, height } = measured;
    const value = overlapRatio({ left, top, width, height, right: left + width, bottom: top + height }, collisionRect);
    if (value > 0) hits.push({ id: container.id, data: { droppableContainer: container, value } });
  }
  return hits.sort((x, y) => (y.data!.value as number) - (x.data!.value as number));
};
