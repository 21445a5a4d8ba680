import { memo, useMemo } from 'react';
import { useDroppable } from '../dnd/layer';
import { slotPayload } from '../dnd/payload';
import { slotLabel, type TimeSlotDescriptor } from './geometry';

export interface TimeSlotProps {
  slot: TimeSlotDescriptor;
  day: Date;
  hourHeight: number;
}

/**
 * One quarter-hour drop target. It draws nothing; the drop preview shows the
 * target. It keeps its registration when the day changes, only its data follows.
 * It takes its place in the flow of the schedule's slot box, a quarter hour
 * below the slot before it, so the slots are rendered in order from 08:00.
 */
export const TimeSlot = memo(function TimeSlot({ slot, day, hourHeight }: TimeSlotProps) {
  const { hour, minute } = slot;
  const data = useMemo(() => slotPayload(day, hour, minute), [day, hour, minute]);
  const nodeRef = useDroppable<HTMLDivElement>(slot.id, data);
  return (
    <div
      ref={nodeRef}
      style={{ height: hourHeight / 4 }}
      data-time={slotLabel(slot.hour, slot.minute)}
    />
  );
});
