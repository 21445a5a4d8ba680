import styles from './PlannerPage.module.css';

const DAYS = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
const MONTHS = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];

/** "SUN 1 DEC": English names whatever the user's language, no year, in local time. */
export function formatHeaderDate(date: Date): string {
  return `${DAYS[date.getDay()]} ${date.getDate()} ${MONTHS[date.getMonth()]}`;
}

/** Formatted afresh on every redraw of the page; it has no timer of its own. */
export function DateHeader() {
  return (
    <div className={`${styles.card} ${styles.padded}`}>
      <h1 className={styles.date}>{formatHeaderDate(new Date())}</h1>
    </div>
  );
}
