import type { CSSProperties } from 'react';
import { clockTimeOf, formatTimeRange, type ClockTime } from './formatTimeRange';
import { fitInDay } from '../../store/scheduleDay';
import { HOURS_SHOWN, MINUTE_MS, DEFAULT_DURATION_MINUTES, offsetOfTime, type TimeSlotDescriptor } from './geometry';
import { textLineClass } from './TimeBlockView';
import { slotStart } from '../dnd/payload';
import { useDragMonitor } from './useDragMonitor';
import styles from './TimeBlockView.module.css';

export interface DropPreviewProps {
  draggingBlockId: string | null;
  draggingBlockDuration: number | null;
  timeSlots: readonly TimeSlotDescriptor[];
  activeDroppableId: string | null;
  hourHeight: number;
  draggingTaskContent: string | null;
  /** The shown day, on which a drop would place the block. */
  day: Date;
}

export interface PreviewLayout {
  top: number;
  height: number;
  minutes: number;
  start: ClockTime;
  end: ClockTime;
}

/**
 * Where a dragged item would land over a slot of `day`: its length rounded up
 * to whole quarters and kept above the last hour line, with the times the
 * drop would give it.
 */
export function previewLayout(slot: TimeSlotDescriptor, minutes: number, hourHeight: number, day: Date): PreviewLayout {
  const gridBottom = HOURS_SHOWN * hourHeight;
  const slotTop = offsetOfTime(slot.hour, slot.minute, hourHeight);
  const fullHeight = Math.ceil(minutes / 15) * (hourHeight / 4);
  const top = Math.max(0, Math.min(slotTop, gridBottom - fullHeight));
  const height = Math.min(fullHeight, gridBottom - top);
  const { startMs, endMs } = fitInDay(slotStart(day, slot), minutes * MINUTE_MS);
  return { top, height, minutes, start: clockTimeOf(new Date(startMs)), end: clockTimeOf(new Date(endMs)) };
}

/** The block-shaped placeholder over the targeted slot while a task or block is dragged. */
export function DropPreview({
  draggingBlockId,
  draggingBlockDuration,
  timeSlots,
  activeDroppableId,
  hourHeight,
  draggingTaskContent,
  day,
}: DropPreviewProps) {
  if (!activeDroppableId) return null;
  const slot = timeSlots.find((s) => s.id === activeDroppableId);
  if (!slot) return null;
  const minutes = draggingBlockId && draggingBlockDuration ? draggingBlockDuration : DEFAULT_DURATION_MINUTES;
  const layout = previewLayout(slot, minutes, hourHeight, day);
  const text = draggingTaskContent || (draggingBlockId ? 'Moving task...' : 'New task');
  return (
    <BlockFace
      className={styles.preview}
      style={{ top: layout.top, height: layout.height, zIndex: 30 }}
      testId="drop-preview"
      text={text}
      minutes={minutes}
      range={formatTimeRange(layout.start, layout.end)}
    />
  );
}

export interface BlockFaceProps {
  className: string;
  style: CSSProperties;
  testId: string;
  text: string;
  /** The length the text's lines follow (more lines for longer blocks). */
  minutes: number;
  /** The time range, shown when given for a block longer than the default length. */
  range?: string;
}

/**
 * A block's card as a picture of one, for what stands for a block without
 * being one (the drop preview, the block a pointer carries): its text and,
 * when longer than the default, its times, with the room where a block has
 * its cross kept empty. Hidden from assistive technology: the drag's
 * announcements say where the item is.
 */
export function BlockFace({ className, style, testId, text, minutes, range }: BlockFaceProps) {
  return (
    <div className={`${styles.card} ${className}`} style={style} data-testid={testId} aria-hidden="true">
      <div className={styles.firstRow}>
        <div className={`${styles.text} ${textLineClass(minutes)}`}>{text}</div>
        <span className={styles.placeholderBox} />
      </div>
      {range && minutes > DEFAULT_DURATION_MINUTES && (
        <div className={styles.secondRow}>
          <span className={styles.range}>{range}</span>
        </div>
      )}
    </div>
  );
}

/** The drop preview of the drag in progress, if any; it alone redraws as the drag changes target. */
export function DragDropPreview({ timeSlots, hourHeight, day }: Pick<DropPreviewProps, 'timeSlots' | 'hourHeight' | 'day'>) {
  const drag = useDragMonitor();
  return (
    <DropPreview
      draggingBlockId={drag.draggingBlockId}
      draggingBlockDuration={drag.draggingBlockDuration}
      timeSlots={timeSlots}
      activeDroppableId={drag.activeDroppableId}
      hourHeight={hourHeight}
      draggingTaskContent={drag.draggingTaskContent}
      day={day}
    />
  );
}
