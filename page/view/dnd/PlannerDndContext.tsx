import { useCallback, useEffect, type ReactNode } from 'react';
import { options } from 'preact';
import {
  DndContext,
  MeasuringStrategy,
  PointerSensor,
  type PointerSensorOptions,
  type SensorProps,
  useSensor,
  useSensors,
  type Active,
  type DragEndEvent,
  type Over,
} from '@dnd-kit/core';
import { useTaskContext } from '../../store/TaskProvider';
import { intersectionOverUnion } from './collision';
import { handleDragEnd } from './handleDragEnd';
import { announcements, screenReaderInstructions } from './announcements';
import { PlannerKeyboardSensor } from './keyboardSensor';
import { dragEdgeScroll } from './edgeAutoScroll';
import { dragSession, type DragNode } from './dragSession';

/** dnd-kit starts a pointer drag once the distance is strictly greater than this. */
export const POINTER_ACTIVATION_DISTANCE = 10;
/**
 * Runs `change`, then the renders and effects it causes, until none is left.
 * Preact renders in a microtask but runs effects only after the next paint,
 * and the drop target reaches the drag context through an effect; a release
 * that came before that paint would be routed to the target chosen one move
 * earlier (two quarter hours off for a quick drag).
 */
function settleNow(change: () => void) {
  const { requestAnimationFrame: afterPaint, debounceRendering: render } = options;
  let pendingEffects: (() => void) | undefined;
  let pendingRender: (() => void) | undefined;
  options.requestAnimationFrame = (flush) => void (pendingEffects = flush);
  options.debounceRendering = (flush) => void (pendingRender = flush);
  try {
    change();
    // An effect may set state, whose render may schedule effects again.
    for (let round = 0; round < 8 && (pendingRender || pendingEffects); round++) {
      const [nextRender, nextEffects] = [pendingRender, pendingEffects];
      pendingRender = pendingEffects = undefined;
      nextRender?.();
      nextEffects?.();
    }
  } finally {
    options.requestAnimationFrame = afterPaint;
    options.debounceRendering = render;
  }
}

/**
 * The pointer sensor with each move drawn, and its drop target settled, before
 * the next event is handled; each move of a drag also steers the page's edge
 * scrolling. It wraps the start and move callbacks that the drag context hands
 * every sensor, so dnd-kit's own event handling is used as it is.
 */
export class PlannerPointerSensor extends PointerSensor {
  constructor(props: SensorProps<PointerSensorOptions>) {
    super({
      ...props,
      onStart: (coordinates) => settleNow(() => props.onStart(coordinates)),
      onMove: (coordinates) => {
        settleNow(() => props.onMove(coordinates));
        dragEdgeScroll.follow(coordinates.y);
      },
    });
  }
}

// Targets are measured when a drag starts and again when they change. dnd-kit's
// own scrolling is off (and so is its correction for layout shifts): pointer
// drags scroll the page through the same edge scroller as resizes, and
// keyboard drags through their sensor.
const MEASURING = { droppable: { strategy: MeasuringStrategy.WhileDragging } };
const AUTO_SCROLL = { enabled: false, layoutShiftCompensation: false } as const;
const ACCESSIBILITY = { announcements, screenReaderInstructions };

const nodeOf = ({ id, data }: Active | Over): DragNode => ({ id, data: data.current });
const startDrag = ({ active }: { active: Active }) => dragSession.start(nodeOf(active));
const overTarget = ({ over }: { over: Over | null }) => dragSession.over(over ? nodeOf(over) : null);
function endDrag() {
  dragSession.end();
  dragEdgeScroll.stop();
}

/** The page-wide drag context: every list row and time block is dragged inside it. */
export function PlannerDndContext({ children }: { children: ReactNode }) {
  const { reorderBrainDumpTasks, scheduleTask, moveScheduledTask } = useTaskContext();
  const sensors = useSensors(
    useSensor(PlannerPointerSensor, { activationConstraint: { distance: POINTER_ACTIVATION_DISTANCE } }),
    useSensor(PlannerKeyboardSensor),
  );
  // A page that goes away mid-drag must not keep scrolling.
  useEffect(() => endDrag, []);
  const onDragEnd = useCallback(
    ({ active, over }: DragEndEvent) => {
      endDrag();
      handleDragEnd(nodeOf(active), over ? nodeOf(over) : null, { reorderBrainDumpTasks, scheduleTask, moveScheduledTask });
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
      onDragStart={startDrag}
      onDragOver={overTarget}
      onDragEnd={onDragEnd}
      onDragCancel={endDrag}
    >
      {children}
    </DndContext>
  );
}
