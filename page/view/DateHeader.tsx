import { format } from 'date-fns';
import { enUS } from 'date-fns/locale';
import styles from './PlannerPage.module.css';

/** "SUN 1 DEC": English names whatever the user's language, no year. */
export function formatHeaderDate(date: Date): string {
  return format(date, 'EEE d MMM', { locale: enUS }).toUpperCase();
}

/** Formatted afresh on every redraw of the page; it has no timer of its own. */
export function DateHeader() {
  return (
    <div className={`${styles.card} ${styles.padded}`}>
      <h1 className={styles.date}>{formatHeaderDate(new Date())}</h1>
    </div>
  );
}
