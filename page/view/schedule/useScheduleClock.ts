import { useEffect, useState } from 'react';
import { isSameDay } from 'date-fns';

export const CLOCK_PERIOD_MS = 60_000;

export interface ScheduleClock {
  now: Date;
  shownDay: Date;
}

/**
 * The schedule's own minute clock. Each tick refreshes "now" and, once the
 * calendar date has changed, moves the shown day with it in the same update.
 */
export function useScheduleClock(): ScheduleClock {
  const [clock, setClock] = useState<ScheduleClock>(() => {
    const now = new Date();
    return { now, shownDay: now };
  });
  useEffect(() => {
    const id = setInterval(() => {
      setClock((prev) => {
        const now = new Date();
        return { now, shownDay: isSameDay(now, prev.shownDay) ? prev.shownDay : now };
      });
    }, CLOCK_PERIOD_MS);
    return () => clearInterval(id);
  }, []);
  return clock;
}
