import { useEffect, useState } from 'react';
import type { ScheduledTaskCopy, TimeBlock } from '../store/types';
import { blockCovers } from '../store/scheduleDay';
import styles from './PlannerPage.module.css';
import { classNames } from '../theme/classNames';
import { findNowMeeting, useCalendarEvents, type CalendarEvent } from './calendarEvents';
import { useDisplayedDay } from './displayedDay';
import { clockTimeOf, formatTimeRange } from './schedule/formatTimeRange';

export const NOW_REFRESH_MS = 60_000;

/** The task of the first block, in store order, that covers `nowMs`. */
export function findNowTask(blocks: readonly TimeBlock[], nowMs: number): ScheduledTaskCopy | null {
  const block = blocks.find((b) => blockCovers(b, nowMs));
  return block ? block.task : null;
}

/**
 * The task scheduled for the present moment: recomputed at once whenever the
 * block list changes, and every minute after the last change.
 */
export function useNowTask(blocks: readonly TimeBlock[]): ScheduledTaskCopy | null {
  // The tick only asks for a redraw; the clock is read at every draw, which
  // costs one pass over the blocks.
  const [, setTick] = useState(0);

  useEffect(() => {
    const timer = window.setInterval(() => setTick((t) => t + 1), NOW_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [blocks]);

  return findNowTask(blocks, Date.now());
}

/** Line breaks read as spaces in the one-line-per-paragraph card. */
function flatten(text: string): string {
  return text.replace(/\r\n|\r|\n/g, ' ');
}

/**
 * The present moment's task, or when no block covers it, the meeting of the
 * user's calendars that does; a task comes first, since it is what the user
 * chose to do now.
 */
export function NowCard({ task, meeting = null }: { task: ScheduledTaskCopy | null; meeting?: CalendarEvent | null }) {
  return (
    <section className={`${styles.card} ${styles.padded}`} aria-label="Now">
      <div className={styles.nowLabel}>NOW</div>
      {task ? (
        <p className={classNames(styles.nowText, task.isGoal && styles.nowGoal)}>
          {flatten(task.content)}
        </p>
      ) : meeting ? (
        <>
          <p className={styles.nowText}>{flatten(meeting.title)}</p>
          <p className={styles.nowMeeting}>
            Meeting, {formatTimeRange(clockTimeOf(new Date(meeting.startMs)), clockTimeOf(new Date(meeting.endMs)))}
          </p>
        </>
      ) : (
        <p className={styles.nowEmpty}>No task scheduled for now</p>
      )}
    </section>
  );
}

/**
 * The NOW card of today, whatever day is displayed: its task, or else the
 * meeting in progress. Redrawn every minute, so that a meeting's start and
 * end show within a minute.
 */
export function TodayNowCard({ task }: { task: ScheduledTaskCopy | null }) {
  const { today } = useDisplayedDay();
  const events = useCalendarEvents(today);
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(() => setTick((t) => t + 1), NOW_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [events]);
  return <NowCard task={task} meeting={task ? null : findNowMeeting(events, Date.now())} />;
}
