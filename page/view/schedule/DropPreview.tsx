import { formatTimeRange, type ClockTime } from './formatTimeRange';
import { SCHEDULE_LAST_HOUR } from '../../store/scheduleDay';
import { HOURS_SHOWN, DEFAULT_DURATION_MINUTES, offsetOfTime, type TimeSlotDescriptor } from './geometry';
import { textLineClass } from './TimeBlockView';
import styles from './TimeBlockView.module.css';

export interface DropPreviewProps {
  draggingBlockId: string | null;
  draggingBlockDuration: number | null;
  timeSlots: readonly TimeSlotDescriptor[];
  activeDroppableId: string | null;
  hourHeight: number;
  draggingTaskContent: string | null;
}

export interface PreviewLayout {
  top: number;
  height: number;
  minutes: number;
  start: ClockTime;
  end: ClockTime;
}

function addClock(t: ClockTime, minutes: number): ClockTime {
  const total = t.hour * 60 + t.minute + minutes;
  return { hour: Math.floor(total / 60), minute: total % 60 };
}

/**
 * Where a dragged item would land over a slot: its length rounded up to whole
 * quarters and kept above the last hour line, with the times it stands for.
 */
export function previewLayout(slot: TimeSlotDescriptor, minutes: number, hourHeight: number): PreviewLayout {
  const gridBottom = HOURS_SHOWN * hourHeight;
  const slotTop = offsetOfTime(slot.hour, slot.minute, hourHeight);
  const fullHeight = Math.ceil(minutes / 15) * (hourHeight / 4);
  const top = Math.max(0, Math.min(slotTop, gridBottom - fullHeight));
  const height = Math.min(fullHeight, gridBottom - top);
  let start: ClockTime = { hour: slot.hour, minute: slot.minute };
  let end = addClock(start, minutes);
  if (end.hour * 60 + end.minute > SCHEDULE_LAST_HOUR * 60) {
    end = { hour: SCHEDULE_LAST_HOUR, minute: 0 };
    start = addClock(end, -minutes);
  }
  return { top, height, minutes, start, end };
}

/** The block-shaped placeholder over the targeted slot while a task or block is dragged. */
export function DropPreview({
  draggingBlockId,
  draggingBlockDuration,
  timeSlots,
  activeDroppableId,
  hourHeight,
  draggingTaskContent,
}: DropPreviewProps) {
  if (!activeDroppableId) return null;
  const slot = timeSlots.find((s) => s.id === activeDroppableId);
  if (!slot) return null;
  const minutes = draggingBlockId && draggingBlockDuration ? draggingBlockDuration : DEFAULT_DURATION_MINUTES;
  const layout = previewLayout(slot, minutes, hourHeight);
  const text = draggingTaskContent || (draggingBlockId ? 'Moving task...' : 'New task');
  return (
    <div
      className={`${styles.card} ${styles.preview}`}
      style={{ top: layout.top, height: layout.height, zIndex: 30 }}
      data-testid="drop-preview"
      aria-hidden="true"
    >
      <div className={styles.firstRow}>
        <div className={`${styles.text} ${textLineClass(minutes)}`}>{text}</div>
        <span className={styles.placeholderBox} />
      </div>
      {minutes > DEFAULT_DURATION_MINUTES && (
        <div className={styles.secondRow}>
          <span className={styles.range}>{formatTimeRange(layout.start, layout.end)}</span>
        </div>
      )}
    </div>
  );
}
