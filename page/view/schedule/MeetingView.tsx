import { memo } from 'react';
import { SCHEDULE_FIRST_HOUR, SCHEDULE_LAST_HOUR } from '../../store/scheduleDay';
import type { CalendarEvent } from '../calendarEvents';
import { Tooltip, useTooltip } from '../Tooltip';
import { classNames } from '../../theme/classNames';
import { clockTimeOf, formatTimeRange } from './formatTimeRange';
import { offsetOfDate } from './geometry';
import type { MeetingLane } from './meetingLayout';
import { MEETING_TITLE, RANGE_TEXT, fitWords, textWidth } from './textWidth';
import styles from './MeetingView.module.css';

/** "10 - 10:30AM": a meeting's times, as the schedule writes every time range. */
function meetingRange(meeting: Pick<CalendarEvent, 'startMs' | 'endMs'>): string {
  return formatTimeRange(clockTimeOf(new Date(meeting.startMs)), clockTimeOf(new Date(meeting.endMs)));
}

/** What assistive technology reads for a meeting: "Meeting, Stand-up, 10 - 10:30AM", its times as its card shows them. */
export function meetingName(meeting: Pick<CalendarEvent, 'title' | 'startMs' | 'endMs'>): string {
  return `Meeting, ${shownTitle(meeting.title)}, ${meetingRange(meeting)}`;
}

const shownTitle = (title: string) => title.trim() || 'Untitled';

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

// The card's text, as MeetingView.module.css sets it.
const TITLE_LINE = 14;
const RANGE_LINE = 12;
/** Its border and padding, top and bottom. */
const PADDING_Y = 4;
/** Its border and padding, left and right. */
const PADDING_X = 8;
/**
 * Below this height (a quarter hour's) not even one line of its title fits:
 * it is drawn as a marker. A quarter hour's card lacks a pixel of a whole
 * line, which costs a descender at most.
 */
export const TEXT_MIN_HEIGHT = 15;

/**
 * The lines of a meeting's card `width` × `height` px: its title takes as many
 * lines as fit (at least one), and its range follows on one line, or on two
 * broken after the dash when one is too narrow, and is left out when it does
 * not fit whole; the card's tooltip and spoken name still give it.
 */
export function meetingLines(range: string, width: number, height: number): { title: number; range: 0 | 1 | 2 } {
  const room = width - PADDING_X;
  const dash = range.indexOf(' - ');
  const parts = [range.slice(0, dash + 2), range.slice(dash + 3)];
  let rangeLines: 0 | 1 | 2 = 0;
  if (textWidth(range, RANGE_TEXT) <= room) rangeLines = 1;
  else if (parts.every((p) => textWidth(p, RANGE_TEXT) <= room)) rangeLines = 2;
  if (height - PADDING_Y - rangeLines * RANGE_LINE < TITLE_LINE) rangeLines = 0;
  return { title: Math.max(1, Math.floor((height - PADDING_Y - rangeLines * RANGE_LINE) / TITLE_LINE)), range: rangeLines };
}

export interface MeetingViewProps {
  meeting: CalendarEvent;
  /** The part of it on the shown day's schedule. */
  span: { startMs: number; endMs: number };
  lane: MeetingLane;
  hourHeight: number;
}

/**
 * One meeting of the user's calendars on the schedule: read-only, drawn
 * behind the time blocks and apart from them. It is neither picked up nor
 * dropped on: the slots under it take a drop at its time as at any other.
 * It is focusable, so that it can be reached and read from the keyboard, and
 * its tooltip gives its title, times and calendar on hover and on focus;
 * one with no room for its text is a marker that the tooltip speaks for.
 */
export const MeetingView = memo(function MeetingView({ meeting, span, lane, hourHeight }: MeetingViewProps) {
  const start = new Date(span.startMs);
  const end = new Date(span.endMs);
  // Placed by the local time of day, as the blocks are.
  const top = offsetOfDate(start, hourHeight);
  const height = offsetOfDate(end, hourHeight) - top;
  const range = meetingRange(meeting);
  const collapsed = lane.collapsed || height < TEXT_MIN_HEIGHT;
  const lines = collapsed ? null : meetingLines(range, lane.width, height);
  const dash = range.indexOf(' - ');
  const tooltip = useTooltip<HTMLDivElement>();
  return (
    <div
      ref={tooltip.ref}
      className={classNames(styles.meeting, collapsed && styles.marker)}
      style={{ top, height, left: lane.left, width: lane.width }}
      tabIndex={0}
      role="group"
      aria-label={meetingName(meeting)}
      data-testid="meeting"
      data-collapsed={collapsed ? '' : undefined}
      {...tooltip.props}
    >
      {lines && (
        <>
          <div className={styles.title} style={{ WebkitLineClamp: lines.title }} aria-hidden="true">
            {fitWords(meeting.title, lane.width - PADDING_X - 1, MEETING_TITLE)}
          </div>
          {lines.range > 0 && (
            // Two pieces that each stay whole: the range breaks after its dash, if anywhere.
            <div className={styles.range} aria-hidden="true" data-testid="meeting-range">
              <span>{range.slice(0, dash + 2)}</span> <span>{range.slice(dash + 3)}</span>
            </div>
          )}
        </>
      )}
      {tooltip.open && (
        <Tooltip anchor={tooltip.ref} testId="meeting-tooltip">
          <div className={styles.tipTitle}>{shownTitle(meeting.title)}</div>
          <div className={styles.tipDetail}>{range}</div>
          {meeting.source && <div className={styles.tipDetail}>{meeting.source}</div>}
        </Tooltip>
      )}
    </div>
  );
});
