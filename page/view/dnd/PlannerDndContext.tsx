import { useCallback, useEffect, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import {
  DndContext,
  MeasuringStrategy,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from '@dnd-kit/core';
import { useTaskContext } from '../../store/TaskProvider';
import { intersectionOverUnion } from './collision';
import { handleDragEnd } from './handleDragEnd';
import { announcements, screenReaderInstructions } from './announcements';
import { PlannerKeyboardSensor } from './keyboardSensor';
import { dragEdgeScroll } from './edgeAutoScroll';

/** dnd-kit starts a pointer drag once the distance is strictly greater than this. */
export const POINTER_ACTIVATION_DISTANCE = 10;
/**
 * The pointer sensor with each move drawn before the next event is handled.
 * A move only schedules a redraw, and the drop target is chosen during that
 * redraw; a release that follows a move before the redraw would otherwise be
 * routed to the target chosen one move earlier.
 */
export class PlannerPointerSensor extends PointerSensor {}

// dnd-kit declares the move handler private; its constructor binds whatever
// `handleMove` the prototype chain holds, so the override goes on our prototype.
type MoveHandler = { handleMove(event: Event): void };
const pointerMove = (PointerSensor.prototype as unknown as MoveHandler).handleMove;
(PlannerPointerSensor.prototype as unknown as MoveHandler).handleMove = function handleMove(this: PlannerPointerSensor, event: Event) {
  flushSync(() => pointerMove.call(this, event));
};

// Targets are measured when a drag starts and again when they change. dnd-kit's
// own scrolling is off (and so is its correction for layout shifts): pointer
// drags scroll the page through the same edge scroller as resizes, and
// keyboard drags through their sensor.
const MEASURING = { droppable: { strategy: MeasuringStrategy.WhileDragging } };
const AUTO_SCROLL = { enabled: false, layoutShiftCompensation: false } as const;
const ACCESSIBILITY = { announcements, screenReaderInstructions };

/** The page-wide drag context: every list row and time block is dragged inside it. */
export function PlannerDndContext({ children }: { children: ReactNode }) {
  const { reorderBrainDumpTasks, scheduleTask, moveScheduledTask } = useTaskContext();
  const sensors = useSensors(
    useSensor(PlannerPointerSensor, { activationConstraint: { distance: POINTER_ACTIVATION_DISTANCE } }),
    useSensor(PlannerKeyboardSensor),
  );
  // A page that goes away mid-drag must not keep scrolling.
  useEffect(() => dragEdgeScroll.stop, []);
  const onDragEnd = useCallback(
    ({ active, over }: DragEndEvent) => {
      dragEdgeScroll.stop();
      handleDragEnd(
        { id: active.id, data: active.data.current },
        over ? { id: over.id, data: over.data.current } : null,
        { reorderBrainDumpTasks, scheduleTask, moveScheduledTask },
      );
    },
    [reorderBrainDumpTasks, scheduleTask, moveScheduledTask],
  );
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={intersectionOverUnion}
      measuring={MEASURING}
      autoScroll={AUTO_SCROLL}
      accessibility={ACCESSIBILITY}
      onDragStart={dragEdgeScroll.start}
      onDragEnd={onDragEnd}
      onDragCancel={dragEdgeScroll.stop}
    >
      {children}
    </DndContext>
  );
}
