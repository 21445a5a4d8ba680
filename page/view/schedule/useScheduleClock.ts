import { useEffect, useState } from 'react';
import { displayedDay } from '../displayedDay';

export const CLOCK_PERIOD_MS = 60_000;

/**
 * The schedule's own minute clock: "now" for the present-time line and the
 * order of blocks. Each tick also tells the displayed day the time, so that a
 * display of today follows to the new date within a minute after midnight,
 * in the same update as the new "now".
 */
export function useScheduleClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const id = setInterval(() => {
      const next = new Date();
      setNow(next);
      displayedDay.tick(next);
    }, CLOCK_PERIOD_MS);
    return () => clearInterval(id);
  }, []);
  return now;
}
