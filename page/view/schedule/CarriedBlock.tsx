import { useDragSelector, type DragSession } from '../dnd/dragSession';
import { isBlockPayload, isSlotPayload } from '../dnd/payload';
import { clockTimeOf, formatTimeRange } from './formatTimeRange';
import { MINUTE_MS } from './geometry';
import { BlockFace } from './DropPreview';
import styles from './TimeBlockView.module.css';

/** The session while a block is carried where it would drop on no quarter hour; null otherwise. */
function carriedBlock(session: DragSession | null): DragSession | null {
  if (!session || !isBlockPayload(session.item.data) || isSlotPayload(session.over?.data)) return null;
  return session;
}

/**
 * The block a pointer carries away from the schedule's quarter hours: over
 * the header's day buttons, the list or the window's margins its card follows
 * the pointer, since the block itself is hidden and the preview shows only
 * over the schedule. Drawn on the page, not in the schedule's grid, which
 * clips what leaves it.
 */
export function CarriedBlock() {
  const session = useDragSelector(carriedBlock);
  if (!session || !isBlockPayload(session.item.data)) return null;
  const { at } = session;
  const { task, startTimeMs, endTimeMs } = session.item.data;
  const minutes = Math.round((endTimeMs - startTimeMs) / MINUTE_MS);
  return (
    <BlockFace
      className={`${styles.carried} ${task.isGoal ? styles.goal : ''}`}
      style={{ left: at.left, top: at.top, width: at.width, height: at.height }}
      testId="carried-block"
      text={task.content || 'Moving task...'}
      minutes={minutes}
      range={formatTimeRange(clockTimeOf(new Date(startTimeMs)), clockTimeOf(new Date(endTimeMs)))}
    />
  );
}
