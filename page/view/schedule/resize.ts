import { scheduleEndOfDay } from '../../store/scheduleDay';
import { HOUR_MS, DEFAULT_DURATION_MINUTES } from './geometry';

export interface ResizeStep {
  /** Live height of the card in pixels. */
  height: number;
  /** The end that the live height stands for, in epoch milliseconds. */
  previewEndMs: number;
}

/**
 * Where the bottom edge of a block lands while its handle is dragged: the
 * pointer's offset below the card's top, at least the default length, rounded
 * to the nearest quarter hour (halves up) and never past 20:00 on the block's
 * own day.
 */
export function resizeStep(startMs: number, pointerOffset: number, hourHeight: number): ResizeStep {
  const quarter = hourHeight / 4;
  const raw = Math.max(pointerOffset, (DEFAULT_DURATION_MINUTES / 60) * hourHeight);
  const rawEnd = startMs + Math.round((raw / hourHeight) * HOUR_MS);
  const limit = scheduleEndOfDay(startMs);
  if (rawEnd > limit) {
    return {
      height: Math.round((((limit - startMs) / HOUR_MS) * hourHeight) / quarter) * quarter,
      previewEndMs: limit,
    };
  }
  const height = Math.round(raw / quarter) * quarter;
  return { height, previewEndMs: startMs + Math.round((height / hourHeight) * HOUR_MS) };
}

/** The end committed on release for a live height. */
export function endForHeight(startMs: number, height: number, hourHeight: number): number {
  return startMs + Math.round((height / hourHeight) * HOUR_MS);
}
