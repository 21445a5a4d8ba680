import { formatHeaderDate } from './headerDate';
import styles from './PlannerPage.module.css';

/** Formatted afresh on every redraw of the page; it has no timer of its own. */
export function DateHeader() {
  return (
    <div className={`${styles.card} ${styles.padded}`}>
      <h1 className={styles.date}>{formatHeaderDate(new Date())}</h1>
    </div>
  );
}
