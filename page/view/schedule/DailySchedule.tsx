import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { isSameDay } from 'date-fns';
import { useTaskContext } from '../../store/TaskProvider';
import { sortTimeBlocksByStart, timeBlocksOnDay } from '../../store/timeBlocks';
import type { Instant, TimeBlock } from '../../store/types';
import { SCHEDULE_FIRST_HOUR, SCHEDULE_LAST_HOUR, blockCovers } from '../../store/scheduleDay';
import { DragDropPreview } from './DropPreview';
import { DEFAULT_HOUR_HEIGHT, HOURS_SHOWN, buildTimeSlots, gridHeight, offsetOfDate } from './geometry';
import { TimeBlockView, blockNeed } from './TimeBlockView';
import { TimeSlot } from './TimeSlot';
import { useScheduleClock } from './useScheduleClock';
import { useDisplayedDay } from '../displayedDay';
import { timedMeetings, useCalendarEvents, type CalendarEvent } from '../calendarEvents';
import { MeetingView, shownSpan } from './MeetingView';
import { layoutSchedule, type Lane, type MeetingLane, type Span } from './meetingLayout';
import { useDragSelector } from '../dnd/dragSession';
import { isBlockPayload } from '../dnd/payload';
import { inReadingOrder, useRemoveBlock } from './scheduleOrder';
import styles from './DailySchedule.module.css';
import { classNames } from '../../theme/classNames';

/** Pixel offset of the present-time line, or null while it is hidden. */
export function presentLineOffset(now: Date, shownDay: Date, hourHeight: number): number | null {
  if (!isSameDay(now, shownDay)) return null;
  const minutes = now.getHours() * 60 + now.getMinutes();
  if (minutes < SCHEDULE_FIRST_HOUR * 60 || minutes > SCHEDULE_LAST_HOUR * 60) return null;
  return offsetOfDate(now, hourHeight);
}

/**
 * The shown day's blocks by start, store order on equal starts; blocks that
 * contain the present moment go last so that they cover the others. The
 * block `dragged`, if any, is among them whatever its day: a drag that moved
 * on to another day still runs through its view, which holds the pointer or
 * the keyboard focus (it is drawn hidden while dragged).
 */
export function blocksInDrawingOrder(blocks: readonly TimeBlock[], shownDay: Date, nowMs: number, dragged: string | null = null): TimeBlock[] {
  const onDay = timeBlocksOnDay(blocks, shownDay);
  const draggedBlock = dragged === null ? undefined : blocks.find((b) => b.instanceId === dragged);
  const ordered = sortTimeBlocksByStart(draggedBlock && !onDay.includes(draggedBlock) ? [...onDay, draggedBlock] : onDay);
  const containsNow = (b: TimeBlock) => blockCovers(b, nowMs);
  return [...ordered.filter((b) => !containsNow(b)), ...ordered.filter(containsNow)];
}

interface PlacedMeeting {
  meeting: CalendarEvent;
  span: Span;
  lane: MeetingLane;
}

/**
 * The shown day's meetings with the part of each that the schedule shows,
 * and the lanes of meetings and blocks side by side (see meetingLayout) in a
 * grid `width` px wide.
 */
export function placeMeetings(
  events: readonly CalendarEvent[],
  blocks: readonly TimeBlock[],
  shownDay: Date,
  width: number,
): { meetings: PlacedMeeting[]; blockLanes: Map<string, Lane> } {
  const shown = timedMeetings(events)
    .map((meeting) => ({ meeting, span: shownSpan(meeting, shownDay) }))
    .filter((m): m is { meeting: CalendarEvent; span: Span } => m.span !== null);
  // A block's need is measured only where a meeting may stand beside it.
  const layout = layoutSchedule(
    shown.map((m) => m.span),
    blocks.map((b) => ({ startMs: b.startTimeMs, endMs: b.endTimeMs, need: shown.length > 0 ? blockNeed(b) : 0 })),
    width,
  );
  const blockLanes = new Map<string, Lane>();
  blocks.forEach((b, i) => {
    const lane = layout.blocks[i];
    if (lane) blockLanes.set(b.instanceId, lane);
  });
  return { meetings: shown.map((m, i) => ({ ...m, lane: layout.meetings[i] })), blockLanes };
}

/** The grid's width in the page's 240 px column: what the lanes are laid out in until it is measured. */
export const GRID_WIDTH = 170;

/** The width of `element` in px, followed as it changes; GRID_WIDTH until it is known. */
function useWidth(element: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(GRID_WIDTH);
  useEffect(() => {
    const el = element.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    // Whole pixels, rounded down: under a text scale the grid can be a
    // fraction of a pixel narrower than its clientWidth says, which would cut
    // the border of the rightmost lane.
    const measure = () => {
      const measured = Math.floor(el.getBoundingClientRect().width);
      if (measured > 0) setWidth(measured);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

function hourLabel(hour: number): string {
  return String(hour > 12 ? hour - 12 : hour);
}

const HOURS = Array.from({ length: HOURS_SHOWN + 1 }, (_, i) => SCHEDULE_FIRST_HOUR + i);
// The slots never change: their place follows the hour height and their date
// the shown day, both handed to each slot beside it.
const TIME_SLOTS = buildTimeSlots();
const QUARTER_LINES = Array.from({ length: HOURS_SHOWN * 4 }, (_, i) => i);

/** The displayed day's timeline from 08:00 to 20:00 with its drop slots and time blocks. */
export function DailySchedule() {
  const { scheduledTasks, unscheduleTask, expandTaskDuration } = useTaskContext();
  // Held as a view setting; nothing changes it today.
  const [hourHeight] = useState(DEFAULT_HOUR_HEIGHT);
  const now = useScheduleClock();
  const shownDay = useDisplayedDay().day;
  const dragged = useDragSelector((session) => (session && isBlockPayload(session.item.data) ? session.item.data.instanceId : null));

  const blocks = useMemo(
    () => blocksInDrawingOrder(scheduledTasks, shownDay, now.getTime(), dragged),
    [scheduledTasks, shownDay, now, dragged],
  );
  const events = useCalendarEvents(shownDay);
  const grid = useRef<HTMLDivElement>(null);
  const gridWidth = useWidth(grid);
  const { meetings, blockLanes } = useMemo(() => placeMeetings(events, blocks, shownDay, gridWidth), [events, blocks, shownDay, gridWidth]);
  const lineTop = presentLineOffset(now, shownDay, hourHeight);
  const section = useRef<HTMLElement>(null);
  const removeBlock = useRemoveBlock(blocks, unscheduleTask, section);
  const entries = useMemo(
    () => inReadingOrder(meetings.map((m) => ({ meeting: m, startMs: m.span.startMs })), blocks, now.getTime()),
    [meetings, blocks, now],
  );
  // The labels and lines never change with a drag; built once per geometry.
  const labelColumn = useMemo(
    () => (
      <div className={styles.labels} aria-hidden="true">
        {HOURS.map((hour) => (
          <div
            key={hour}
            className={classNames(styles.label, hour === SCHEDULE_LAST_HOUR && styles.lastLabel)}
            style={hour === SCHEDULE_LAST_HOUR ? undefined : { height: hourHeight }}
            data-hour={hour}
          >
            {hour === 12 && <span className={styles.pm}>PM</span>}
            {hourLabel(hour)}
          </div>
        ))}
      </div>
    ),
    [hourHeight],
  );
  // The lines and the slots each stand in the normal flow of one positioned
  // box instead of being positioned one by one: the engine then keeps one
  // layer for each group instead of one per line and per slot, which made up
  // a large share of the first frame's drawing time. Each line is a 1 px
  // border, the gap between two lines the rest of their distance.
  const gridLines = useMemo(
    () => (
      <>
        <div className={styles.lines} style={{ rowGap: hourHeight - 1 }}>
          {HOURS.map((hour) => (
            <div key={`h${hour}`} className={styles.hourLine} data-line="hour" />
          ))}
        </div>
        <div className={styles.lines} style={{ top: hourHeight / 4 + 0.25, rowGap: hourHeight / 4 - 1 }}>
          {QUARTER_LINES.map((i) => (
            <div key={`q${i}`} className={styles.quarterLine} data-line="quarter" />
          ))}
        </div>
      </>
    ),
    [hourHeight],
  );

  const handleResizeTask = useCallback(
    (instanceId: string, newEnd: Instant) => {
      const endMs = typeof newEnd === 'number' ? newEnd : newEnd.getTime();
      console.log('DailySchedule: handleResizeTask called with timestamp', instanceId, endMs, new Date().toString());
      expandTaskDuration(instanceId, endMs);
    },
    [expandTaskDuration],
  );

  return (
    // A focus stop of its own for a removed block's focus when no block follows it.
    <section ref={section} tabIndex={-1} className={styles.schedule} aria-labelledby="schedule-title">
      <h2 id="schedule-title" className={styles.title}>
        SCHEDULE
      </h2>
      <div className={styles.body}>
        {labelColumn}
        <div ref={grid} className={styles.grid} style={{ height: gridHeight(hourHeight) }} data-testid="schedule-grid">
          {gridLines}
          <div className={styles.slots}>
            {TIME_SLOTS.map((slot) => (
              <TimeSlot key={slot.id} slot={slot} day={shownDay} hourHeight={hourHeight} />
            ))}
          </div>
          <DragDropPreview timeSlots={TIME_SLOTS} hourHeight={hourHeight} day={shownDay} />
          {lineTop != null && (
            <div className={styles.nowLine} style={{ top: lineTop }} data-testid="present-line">
              <span className={styles.nowDot} />
            </div>
          )}
          {/* The user's meetings, read-only and behind the blocks, and the
              blocks, read and reached with Tab in time order. One view per
              block for as long as it is shown: a resize or a move redraws it
              in place, keeping its focus and its drag registration. */}
          {entries.map((entry) =>
            entry.block ? (
              <TimeBlockView
                key={entry.block.instanceId}
                timeBlock={entry.block}
                hourHeight={hourHeight}
                lane={blockLanes.get(entry.block.instanceId)}
                raised={entry.coversNow}
                onRemove={removeBlock}
                onResize={handleResizeTask}
              />
            ) : (
              <MeetingView
                key={`m:${meetings.indexOf(entry.meeting)}:${entry.meeting.meeting.startMs}:${entry.meeting.meeting.title}`}
                meeting={entry.meeting.meeting}
                span={entry.meeting.span}
                lane={entry.meeting.lane}
                hourHeight={hourHeight}
              />
            ),
          )}
        </div>
      </div>
    </section>
  );
}
