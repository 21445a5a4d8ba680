import { dayText } from '../store/time';

/** "SUN 1 DEC": English names whatever the user's language, no year, in local time. */
export function formatHeaderDate(date: Date): string {
  // The day text's names are English by the language standard ("Sun Dec 01 2026").
  const [weekday, month, day] = dayText(date).toUpperCase().split(' ');
  return `${weekday} ${Number(day)} ${month}`;
}
