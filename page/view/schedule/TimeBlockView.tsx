import { memo, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import type { TimeBlock } from '../../store/types';
import { isCompleted } from '../../store/tasks';
import { clockTimeOf, formatTimeRange } from './formatTimeRange';
import { MINUTE_MS, DEFAULT_DURATION_MINUTES, offsetOfDate } from './geometry';
import { endForHeight, resizeStep } from './resize';
import { resizeState, useResizeState } from './resizeState';
import { pageEdgeScroller } from '../dnd/edgeAutoScroll';
import { useDraggable } from '../dnd/layer';
import { blockPayload } from '../dnd/payload';
import type { Lane } from './meetingLayout';
import { BLOCK_TITLE, RANGE_TEXT, firstWord, textWidth } from './textWidth';
import styles from './TimeBlockView.module.css';
import { classNames } from '../../theme/classNames';

export interface TimeBlockViewProps {
  timeBlock: TimeBlock;
  hourHeight: number;
  /** The part of the column's width it takes beside meetings at its time; the whole width without. */
  lane?: Lane | null;
  /** Whether it holds the present moment: it is drawn above the blocks it overlaps. */
  raised?: boolean;
  /** `byPointer` when its cross was pressed with a pointer rather than from the keyboard. */
  onRemove(instanceId: string, byPointer: boolean): void;
  onResize(instanceId: string, newEndMs: number): void;
}

/** Height of the strip along the bottom edge that stretches the block. */
export const RESIZE_HANDLE_HEIGHT = 10;

function asDate(value: unknown, ms: number): Date {
  return value instanceof Date && !Number.isNaN(value.getTime()) ? value : new Date(ms);
}


/** A block shorter than this many px has no room for its padding above its one line. */
const SHORT_HEIGHT = 30;

/** Its border and padding left and right beside meetings (see `.narrow` in the style sheet). */
const NARROW_CHROME = 2 * (1 + 5);

/** The range text of a block of `minutes` from `start` to `end`, when it shows one. */
function rangeTextOf(start: Date, end: Date, minutes: number): string | null {
  return minutes > DEFAULT_DURATION_MINUTES ? formatTimeRange(clockTimeOf(start), clockTimeOf(end)) : null;
}

/**
 * The width in px a block needs beside meetings: its time range whole on
 * its line, and the first word of its title whole, so that its first line
 * starts as the user wrote it.
 */
export function blockNeed(block: Pick<TimeBlock, 'task' | 'startTimeMs' | 'endTimeMs'>): number {
  const start = new Date(block.startTimeMs);
  const end = new Date(block.endTimeMs);
  const range = rangeTextOf(start, end, Math.round((block.endTimeMs - block.startTimeMs) / MINUTE_MS));
  const text = Math.max(range ? textWidth(range, RANGE_TEXT) : 0, textWidth(firstWord(block.task.content), BLOCK_TITLE));
  // A pixel more: a fractional width rounded down by the engine must not cut it.
  return Math.ceil(text) + NARROW_CHROME + 1;
}

/** Lines of text a block or preview of `minutes` shows: 1, 2 or 3. */
export function textLineClass(minutes: number): string {
  if (minutes >= 75) return styles.clamp3;
  if (minutes >= 60) return styles.clamp2;
  return styles.oneLine;
}

interface BlockContentProps {
  instanceId: string;
  content: string;
  completed: boolean;
  minutes: number;
  rangeText: string | null;
  showBadge: boolean;
  onRemove(instanceId: string, byPointer: boolean): void;
}

// A block view redraws while it is resized, and when it is picked up or
// dropped; its text rarely changes, so it is drawn by a memoised component.
const BlockContent = memo(function BlockContent({ instanceId, content, completed, minutes, rangeText, showBadge, onRemove }: BlockContentProps) {
  return (
    <>
      <div className={styles.firstRow}>
        <div className={classNames(styles.text, textLineClass(minutes), completed && styles.done)}>{content}</div>
        <button
          type="button"
          className={styles.remove}
          aria-label="Remove from schedule"
          onClick={(event) => {
            event.stopPropagation();
            onRemove(instanceId, event.detail > 0);
          }}
        />
      </div>
      <div className={styles.secondRow}>
        {rangeText && <span className={styles.range}>{rangeText}</span>}
        {rangeText && showBadge && <span className={styles.badge}>{minutes} min</span>}
      </div>
    </>
  );
});

/** One time block on the grid: draggable by its body, stretchable by its bottom edge. */
export const TimeBlockView = memo(function TimeBlockView({ timeBlock, hourHeight, lane, raised = false, onRemove, onResize }: TimeBlockViewProps) {
  const { instanceId, task } = timeBlock;
  const start = asDate(timeBlock.startTime, timeBlock.startTimeMs);
  const end = asDate(timeBlock.endTime, timeBlock.endTimeMs);
  const startMs = start.getTime();

  const [resizing, setResizing] = useState(false);
  const [heightOverride, setHeightOverride] = useState<number | null>(null);
  const [previewEndMs, setPreviewEndMs] = useState<number | null>(null);
  const shared = useResizeState();
  const cardRef = useRef<HTMLDivElement | null>(null);

  // The document listeners outlive renders; they read the latest values from here.
  const latest = useRef({ startMs, endMs: timeBlock.endTimeMs, hourHeight, onResize, override: heightOverride });
  latest.current = { startMs, endMs: timeBlock.endTimeMs, hourHeight, onResize, override: heightOverride };

  const endTimeMs = end.getTime();
  // Kept while the block's times and task stay the same, though its date-times may be rebuilt on each draw.
  const payload = useMemo(
    () => blockPayload({ instanceId, task }, new Date(startMs), new Date(endTimeMs)),
    [instanceId, task, startMs, endTimeMs],
  );
  const { look, nodeRef, setActivatorRef, activator } = useDraggable(instanceId, payload, { disabled: resizing || shared.isResizing });
  const isDragging = look.dragging;

  useEffect(() => {
    // Where the pointer was last seen while resizing: when the page scrolls
    // under a pointer held still, the edge follows the pointer, not the page.
    let pointerY: number | null = null;
    const resizeTo = (clientY: number) => {
      if (!cardRef.current) return;
      const { startMs: s, hourHeight: h } = latest.current;
      const offset = clientY - cardRef.current.getBoundingClientRect().top;
      const step = resizeStep(s, offset, h);
      latest.current.override = step.height;
      setHeightOverride(step.height);
      setPreviewEndMs(step.previewEndMs);
    };
    const onMove = (event: globalThis.PointerEvent) => {
      if (!resizeState.isResizingBlock(instanceId)) return;
      pointerY = event.clientY;
      resizeTo(pointerY);
      pageEdgeScroller.follow(pointerY);
    };
    const onScroll = () => {
      if (resizeState.isResizingBlock(instanceId) && pointerY != null) resizeTo(pointerY);
    };
    const onUp = () => {
      if (!resizeState.isResizingBlock(instanceId)) return;
      pageEdgeScroller.stop();
      pointerY = null;
      resizeState.stop();
      const { startMs: s, endMs, hourHeight: h, onResize: commit, override } = latest.current;
      if (override != null) {
        const newEnd = endForHeight(s, override, h);
        if (newEnd !== endMs) commit(instanceId, newEnd);
      }
      // The store takes the new end at once, and its redraw comes in the same
      // pass as these updates: the view goes from the live height straight to
      // the stored end, with nothing left over for the next resize. An end
      // the store refused is thus never shown.
      latest.current.override = null;
      setHeightOverride(null);
      setResizing(false);
      setPreviewEndMs(null);
    };
    // Pointer events, not mouse events: they carry fractional coordinates, and
    // the rounding to quarters must see the pointer where it really is.
    document.addEventListener('pointermove', onMove);
    document.addEventListener('pointerup', onUp);
    window.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      document.removeEventListener('pointermove', onMove);
      document.removeEventListener('pointerup', onUp);
      window.removeEventListener('scroll', onScroll);
      // A view that goes away mid-resize must not leave the page stuck in resizing, nor scrolling.
      if (resizeState.isResizingBlock(instanceId)) {
        pageEdgeScroller.stop();
        resizeState.stop();
      }
    };
  }, [instanceId]);

  const onHandleDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    resizeState.start(instanceId);
    setResizing(true);
  };

  // Placed by the local time of day, so a block keeps its place on daylight-saving days.
  const top = offsetOfDate(start, hourHeight);
  const height = heightOverride ?? offsetOfDate(end, hourHeight) - top;
  const shownEndMs = resizing && previewEndMs != null ? previewEndMs : end.getTime();
  const minutes = Math.round((shownEndMs - startMs) / MINUTE_MS);
  const shownEnd = new Date(shownEndMs);

  const cardClass = classNames(
    styles.card,
    task.isGoal && styles.goal,
    resizing && styles.resizing,
    isDragging && styles.hidden,
    lane && styles.narrow,
    height < SHORT_HEIGHT && styles.short,
  );

  return (
    <div
      ref={(node) => {
        cardRef.current = node;
        nodeRef.current = node;
      }}
      className={cardClass}
      style={{
        top,
        height,
        zIndex: isDragging || resizing ? 110 : raised ? 11 : 10,
        ...(lane && { left: lane.left, right: 'auto', width: lane.width }),
      }}
      data-instance-id={instanceId}
      data-testid="time-block"
    >
      <div
        ref={setActivatorRef}
        className={styles.dragArea}
        style={{ height: Math.max(0, height - RESIZE_HANDLE_HEIGHT) }}
        {...activator}
        // A group, not a button, so that its "Remove from schedule" stays a
        // control of its own to assistive technology.
        role="group"
        aria-roledescription="draggable time block"
        aria-label={`${task.content}, ${formatTimeRange(clockTimeOf(start), clockTimeOf(end))}`}
      >
        <BlockContent
          instanceId={instanceId}
          content={task.content}
          completed={isCompleted(task)}
          minutes={minutes}
          rangeText={rangeTextOf(start, shownEnd, minutes)}
          showBadge={resizing}
          onRemove={onRemove}
        />
      </div>
      <div
        className={styles.handle}
        data-testid="resize-handle"
        onMouseDown={onHandleDown}
        onClick={(event) => event.stopPropagation()}
      />
    </div>
  );
});
