import { useDragSelector, type DragSession } from '../dnd/dragSession';
import { isBlockPayload, isSlotPayload } from '../dnd/payload';
import { BlockFace } from './DropPreview';
import styles from './TimeBlockView.module.css';

/** The session while a block is carried where it would drop on no quarter hour; null otherwise. */
function carriedBlock(session: DragSession | null): DragSession | null {
  if (!session || !isBlockPayload(session.item.data) || isSlotPayload(session.over?.data)) return null;
  return session;
}

/** The carried card's height: one line of text with the card's padding. */
export const CARRIED_HEIGHT = 32;

/**
 * The block a pointer carries away from the schedule's quarter hours: over
 * the header's day buttons, the list or the window's margins a card of it
 * follows the pointer, since the block itself is hidden and the preview shows
 * only over the schedule. It is one line tall and half see-through, as a
 * dragged row is, so that the date and whatever else it passes over stay
 * readable; it is held where the block was grabbed, or by its middle when
 * the block was grabbed lower than the card is tall. Drawn on the page, not
 * in the schedule's grid, which clips what leaves it.
 */
export function CarriedBlock() {
  const session = useDragSelector(carriedBlock);
  if (!session || !isBlockPayload(session.item.data)) return null;
  const { at, grab } = session;
  const { task } = session.item.data;
  const top = grab.y <= CARRIED_HEIGHT ? at.top : at.top + grab.y - CARRIED_HEIGHT / 2;
  return (
    <BlockFace
      className={`${styles.carried} ${task.isGoal ? styles.goal : ''}`}
      style={{ left: at.left, top, width: at.width, height: CARRIED_HEIGHT }}
      testId="carried-block"
      text={task.content || 'Moving task...'}
      minutes={0}
    />
  );
}
