import { useRef, type MouseEvent } from 'react';
import { dayText } from '../store/time';
import { calendarDaysBetween } from '../store/calendarDay';
import { ChevronLeftIcon, ChevronRightIcon } from '../theme/icons';
import { displayedDay, useDisplayedDay } from './displayedDay';
import { allDayEvents, notShownLine, useCalendarEvents, useEventsNotShown } from './calendarEvents';
import { useDragSelector } from './dnd/dragSession';
import { DAY_STEP_ATTRIBUTE, dayHoldState, type DayHoldState } from './dnd/dayHold';
import { useExternalStore } from '../store/externalStore';
import styles from './PlannerPage.module.css';

/** "SUN 1 DEC": English names whatever the user's language, no year, in local time. */
export function formatHeaderDate(date: Date): string {
  // The day text's names are English by the language standard ("Sun Dec 01 2026").
  const [weekday, month, day] = dayText(date).toUpperCase().split(' ');
  return `${weekday} ${Number(day)} ${month}`;
}

/**
 * How far the displayed day lies from today, in words: "Tomorrow",
 * "Yesterday", "In 3 days", "3 days ago"; null for today itself.
 */
export function relativeDayLabel(daysFromToday: number): string | null {
  if (daysFromToday === 0) return null;
  if (daysFromToday === 1) return 'Tomorrow';
  if (daysFromToday === -1) return 'Yesterday';
  return daysFromToday > 0 ? `In ${daysFromToday} days` : `${-daysFromToday} days ago`;
}

/**
 * What a day button shows of a dragged item held over it: that it is armed,
 * and a bar that fills over the time until the day steps, afresh for each step.
 */
function holdProps(hold: DayHoldState | null, step: number) {
  if (hold?.step !== step) return { props: {}, progress: null };
  return {
    props: { 'data-armed': '' },
    progress: <span key={hold.count} className={styles.holdProgress} style={{ animationDuration: `${hold.durationMs}ms` }} aria-hidden="true" />,
  };
}

/**
 * The displayed day with the buttons that step it, and, while another day
 * than today is displayed, how far away it is and a button back to today.
 */
export function DateHeader() {
  const { day, today } = useDisplayedDay();
  const relative = relativeDayLabel(calendarDaysBetween(today, day));
  const allDay = allDayEvents(useCalendarEvents(day)).map((e) => e.title.trim() || 'Untitled');
  const notShown = notShownLine(useEventsNotShown(day));
  const next = useRef<HTMLButtonElement>(null);
  // A drag held over a button to step the day is no hover asking what it does:
  // its tooltip would stand over the schedule the item is being taken to.
  const dragging = useDragSelector((session) => session !== null);
  const hold = useExternalStore(dayHoldState);
  const previousHold = holdProps(hold, -1);
  const nextHold = holdProps(hold, 1);
  const backToToday = (event: MouseEvent<HTMLButtonElement>) => {
    // The button goes once today is displayed; the focus it held goes to the
    // nearest control that stays rather than to the page.
    if (document.activeElement === event.currentTarget) next.current?.focus();
    displayedDay.showToday();
  };
  return (
    <div className={`${styles.card} ${styles.header}`} data-testid="date-header">
      <div className={styles.dayRow}>
        <button
          type="button"
          className={styles.dayStep}
          aria-label="Previous day"
          title={dragging ? undefined : 'Previous day (Alt+Left)'}
          {...{ [DAY_STEP_ATTRIBUTE]: -1 }}
          {...previousHold.props}
          onClick={() => displayedDay.step(-1)}
        >
          <ChevronLeftIcon className={styles.dayStepIcon} />
          {previousHold.progress}
        </button>
        {/* Read out when it changes: the day keys change it with the focus elsewhere. */}
        <h1 className={styles.date} aria-live="polite">
          {formatHeaderDate(day)}
        </h1>
        <button
          type="button"
          className={styles.dayStep}
          ref={next}
          aria-label="Next day"
          title={dragging ? undefined : 'Next day (Alt+Right)'}
          {...{ [DAY_STEP_ATTRIBUTE]: 1 }}
          {...nextHold.props}
          onClick={() => displayedDay.step(1)}
        >
          <ChevronRightIcon className={styles.dayStepIcon} />
          {nextHold.progress}
        </button>
      </div>
      {relative && (
        <div className={styles.otherDay}>
          <span className={styles.relative}>{relative}</span>
          <button type="button" className={styles.today} title="Today (Alt+Home)" onClick={backToToday}>
            Today
          </button>
        </div>
      )}
      {allDay.length > 0 && (
        <p className={styles.allDay} title={allDay.join('\n')} data-testid="all-day">
          <span className={styles.allDayLabel}>ALL DAY</span>
          {allDay.join(' · ')}
        </p>
      )}
      {/* A calendar with more meetings on the day than the host gives the page. */}
      {notShown && (
        <p className={styles.notShown} data-testid="not-shown">
          {notShown}
        </p>
      )}
    </div>
  );
}
