import { useCallback, useEffect, useLayoutEffect, type CSSProperties, type ReactNode } from 'react';
import { useTaskContext } from '../../store/TaskProvider';
import { useExternalStore } from '../../store/externalStore';
import { handleDragEnd } from './handleDragEnd';
import { screenReaderInstructions } from './announcements';
import { INSTRUCTIONS_ID, announcement, dragLayer, type DropHandler } from './layer';

// Read by screen readers, never seen: one pixel, clipped away.
const VISUALLY_HIDDEN: CSSProperties = {
  position: 'fixed',
  top: 0,
  left: 0,
  width: 1,
  height: 1,
  margin: -1,
  border: 0,
  padding: 0,
  overflow: 'hidden',
  clipPath: 'inset(100%)',
  whiteSpace: 'nowrap',
};

function LiveRegion() {
  const text = useExternalStore(announcement);
  return (
    <div role="status" aria-live="assertive" aria-atomic="true" style={VISUALLY_HIDDEN}>
      {text}
    </div>
  );
}

/**
 * The drag layer's place in the page: where drops go, the description of
 * keyboard dragging that every draggable item points to, and the live region
 * that says what a drag does. A page that goes away mid-drag stops it.
 */
export function DragLayer({ onDrop, children }: { onDrop: DropHandler; children: ReactNode }) {
  useLayoutEffect(() => {
    dragLayer.setDropHandler(onDrop);
    return () => dragLayer.setDropHandler(null);
  }, [onDrop]);
  useEffect(() => () => dragLayer.abort(), []);
  return (
    <>
      {children}
      <div id={INSTRUCTIONS_ID} style={{ display: 'none' }}>
        {screenReaderInstructions}
      </div>
      <LiveRegion />
    </>
  );
}

/** The page-wide drag context: every list row and time block is dragged inside it, and its drops change the store. */
export function PlannerDndContext({ children }: { children: ReactNode }) {
  const { reorderBrainDumpTasks, scheduleTask, moveScheduledTask } = useTaskContext();
  const onDrop = useCallback<DropHandler>(
    (item, over) => handleDragEnd(item, over, { reorderBrainDumpTasks, scheduleTask, moveScheduledTask }),
    [reorderBrainDumpTasks, scheduleTask, moveScheduledTask],
  );
  return <DragLayer onDrop={onDrop}>{children}</DragLayer>;
}
