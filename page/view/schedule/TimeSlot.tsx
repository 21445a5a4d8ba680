import { memo, useMemo } from 'react';
import { useDroppable } from '@dnd-kit/core';
import { slotPayload } from '../dnd/payload';
import { offsetOfTime, slotLabel, type TimeSlotDescriptor } from './geometry';
import styles from './DailySchedule.module.css';

export interface TimeSlotProps {
  slot: TimeSlotDescriptor;
  day: Date;
  hourHeight: number;
}

/**
 * One quarter-hour drop target. It draws nothing; the drop preview shows the
 * target. It keeps its registration when the day changes, only its data follows.
 */
export const TimeSlot = memo(function TimeSlot({ slot, day, hourHeight }: TimeSlotProps) {
  const { hour, minute } = slot;
  const data = useMemo(() => slotPayload(day, hour, minute), [day, hour, minute]);
  const { setNodeRef } = useDroppable({ id: slot.id, data });
  return (
    <div
      ref={setNodeRef}
      className={styles.slot}
      style={{ top: offsetOfTime(slot.hour, slot.minute, hourHeight), height: hourHeight / 4 }}
      data-time={slotLabel(slot.hour, slot.minute)}
    />
  );
});
