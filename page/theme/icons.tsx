// Stroke icons drawn on a 24-unit grid (the check mark on its own 10 x 8 grid).

export function CheckMark({ className }: { className?: string }) {
  return (
    <svg className={className} viewBox="0 0 10 8" fill="none" aria-hidden="true">
      <polyline points="1,4 3.5,6.5 9,1" stroke="#ffffff" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

type Line = [x1: number, y1: number, x2: number, y2: number];

/** An icon of straight strokes in the text colour. */
function strokeIcon(lines: Line[]) {
  return function StrokeIcon({ className }: { className?: string }) {
    return (
      <svg className={className} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
        {lines.map(([x1, y1, x2, y2]) => (
          <line key={`${x1},${y1}`} x1={x1} y1={y1} x2={x2} y2={y2} />
        ))}
      </svg>
    );
  };
}

export const CrossIcon = strokeIcon([
  [6, 6, 18, 18],
  [18, 6, 6, 18],
]);

export const PlusIcon = strokeIcon([
  [5, 12, 19, 12],
  [12, 5, 12, 19],
]);

export const ChevronLeftIcon = strokeIcon([
  [15, 6, 9, 12],
  [9, 12, 15, 18],
]);

export const ChevronRightIcon = strokeIcon([
  [9, 6, 15, 12],
  [15, 12, 9, 18],
]);
