export interface ClockTime {
  hour: number;
  minute: number;
}

function clock12(t: ClockTime): string {
  const h = t.hour % 12 === 0 ? 12 : t.hour % 12;
  return t.minute === 0 ? String(h) : `${h}:${String(t.minute).padStart(2, '0')}`;
}

function suffix(t: ClockTime): 'AM' | 'PM' {
  return t.hour >= 12 ? 'PM' : 'AM';
}

/** "9 - 9:30AM", "11:45AM - 12:15PM": the start's suffix is left out when both share it. */
export function formatTimeRange(start: ClockTime, end: ClockTime): string {
  const s = suffix(start);
  const e = suffix(end);
  return s === e ? `${clock12(start)} - ${clock12(end)}${e}` : `${clock12(start)}${s} - ${clock12(end)}${e}`;
}

export function clockTimeOf(date: Date): ClockTime {
  return { hour: date.getHours(), minute: date.getMinutes() };
}
