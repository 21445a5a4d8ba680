import { memo } from 'react';
import { SCHEDULE_FIRST_HOUR, SCHEDULE_LAST_HOUR } from '../../store/scheduleDay';
import type { CalendarEvent } from '../calendarEvents';
import { clockTimeOf, formatTimeRange } from './formatTimeRange';
import { offsetOfDate } from './geometry';
import type { Lane } from './meetingLayout';
import styles from './MeetingView.module.css';

/** "10 - 10:30AM": a meeting's times, as the schedule writes every time range. */
function meetingRange(meeting: Pick<CalendarEvent, 'startMs' | 'endMs'>): string {
  return formatTimeRange(clockTimeOf(new Date(meeting.startMs)), clockTimeOf(new Date(meeting.endMs)));
}

/** What assistive technology reads for a meeting: "Meeting, Stand-up, 10 - 10:30AM", its times as its card shows them. */
export function meetingName(meeting: Pick<CalendarEvent, 'title' | 'startMs' | 'endMs'>): string {
  const title = meeting.title.trim() || 'Untitled';
  return `Meeting, ${title}, ${meetingRange(meeting)}`;
}

/**
 * The part of the meeting's time that `day`'s schedule shows (08:00 to
 * 20:00), as a span; null when none of it lies there.
 */
export function shownSpan(meeting: Pick<CalendarEvent, 'startMs' | 'endMs'>, day: Date): { startMs: number; endMs: number } | null {
  const first = new Date(day.getFullYear(), day.getMonth(), day.getDate(), SCHEDULE_FIRST_HOUR).getTime();
  const last = new Date(day.getFullYear(), day.getMonth(), day.getDate(), SCHEDULE_LAST_HOUR).getTime();
  const startMs = Math.max(meeting.startMs, first);
  const endMs = Math.min(meeting.endMs, last);
  return endMs > startMs ? { startMs, endMs } : null;
}

/** Below this height a meeting shows its title alone. */
const RANGE_MIN_HEIGHT = 28;
const TITLE_LINE = 14;
const RANGE_LINE = 12;
const PADDING = 4;

/**
 * How many lines the title may take in a meeting `height` px high: as many as
 * fit above the time range, so that a title in a narrow lane wraps instead of
 * being cut after a few letters.
 */
export function titleLines(height: number): number {
  const forRange = height >= RANGE_MIN_HEIGHT ? RANGE_LINE : 0;
  return Math.max(1, Math.floor((height - PADDING - forRange) / TITLE_LINE));
}

export interface MeetingViewProps {
  meeting: CalendarEvent;
  /** The part of it on the shown day's schedule. */
  span: { startMs: number; endMs: number };
  lane: Lane;
  hourHeight: number;
}

/**
 * One meeting of the user's calendars on the schedule: read-only, drawn
 * behind the time blocks and apart from them. It is neither picked up nor
 * dropped on: the slots under it take a drop at its time as at any other.
 * It is focusable, so that it can be reached and read from the keyboard.
 */
export const MeetingView = memo(function MeetingView({ meeting, span, lane, hourHeight }: MeetingViewProps) {
  const start = new Date(span.startMs);
  const end = new Date(span.endMs);
  // Placed by the local time of day, as the blocks are.
  const top = offsetOfDate(start, hourHeight);
  const height = offsetOfDate(end, hourHeight) - top;
  const range = meetingRange(meeting);
  const name = meetingName(meeting);
  return (
    <div
      className={styles.meeting}
      style={{ top, height, left: `${lane.left * 100}%`, width: `${lane.width * 100}%` }}
      tabIndex={0}
      role="group"
      aria-label={name}
      title={`${meeting.title}\n${range}${meeting.source ? `\n${meeting.source}` : ''}`}
      data-testid="meeting"
    >
      <div className={styles.title} style={{ WebkitLineClamp: titleLines(height) }} aria-hidden="true">
        {meeting.title}
      </div>
      {height >= RANGE_MIN_HEIGHT && (
        <div className={styles.range} aria-hidden="true">
          {range}
        </div>
      )}
    </div>
  );
});
