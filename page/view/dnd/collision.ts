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

/**
 * Drop targets ranked by overlap with the dragged rectangle, best first.
 * Targets come in the order they registered and the sort is stable, so on
 * equal ratios the target registered first wins; ratio 0 is left out.
 */
export const intersectionOverUnion: CollisionDetection = ({ collisionRect, droppableRects, droppableContainers }) => {
  const hits: Collision[] = [];
  for (const container of droppableContainers) {
    const measured = droppableRects.get(container.id);
    if (!measured) continue;
    // The measured rectangles add the scroll since measuring on every read of
    // an edge; read each edge once.
    const { left, top, width, height } = measured;
    const value = overlapRatio({ left, top, width, height, right: left + width, bottom: top + height }, collisionRect);
    if (value > 0) hits.push({ id: container.id, data: { droppableContainer: container, value } });
  }
  return hits.sort((x, y) => (y.data!.value as number) - (x.data!.value as number));
};
