import { dayText } from '../store/time';
import styles from './PlannerPage.module.css';

/** "SUN 1 DEC": English names whatever the user's language, no year, in local time. */
export function formatHeaderDate(date: Date): string {
  // The day text's names are English by the language standard ("Sun Dec 01 2026").
  const [weekday, month, day] = dayText(date).toUpperCase().split(' ');
  return `${weekday} ${Number(day)} ${month}`;
}

/** Formatted afresh on every redraw of the page; it has no timer of its own. */
export function DateHeader() {
  return (
    <div className={`${styles.card} ${styles.padded}`}>
      <h1 className={styles.date}>{formatHeaderDate(new Date())}</h1>
    </div>
  );
}
