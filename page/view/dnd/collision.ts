/** A rectangle on the page's content: left and top edges from the content's origin, in CSS pixels. */
export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * Area of the intersection of two rectangles over the area of their union,
 * rounded to four decimal places; 0 when they only touch or do not meet.
 */
export function overlapRatio(a: Rect, b: Rect): number {
  const left = Math.max(a.left, b.left);
  const top = Math.max(a.top, b.top);
  const right = Math.min(a.left + a.width, b.left + b.width);
  const bottom = Math.min(a.top + a.height, b.top + b.height);
  if (left >= right || top >= bottom) return 0;
  const intersection = (right - left) * (bottom - top);
  const union = a.width * a.height + b.width * b.height - intersection;
  return Math.round((intersection / union) * 10_000) / 10_000;
}

/** A drop target as measured when the drag started. */
export interface MeasuredTarget<T> {
  target: T;
  rect: Rect;
}

/**
 * The target that the dragged rectangle overlaps most, by intersection over
 * union; on equal ratios the one that comes first (targets come in the order
 * they registered). Null when it overlaps none.
 */
export function bestTarget<T>(dragged: Rect, targets: Iterable<MeasuredTarget<T>>): T | null {
  let best: T | null = null;
  let bestRatio = 0;
  for (const { target, rect } of targets) {
    const ratio = overlapRatio(dragged, rect);
    if (ratio > bestRatio) {
      best = target;
      bestRatio = ratio;
    }
  }
  return best;
}
