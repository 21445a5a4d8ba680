import { useCallback, useRef, type RefObject } from 'react';
import type { TimeBlock } from '../../store/types';
import { blockCovers } from '../../store/scheduleDay';
import { sortTimeBlocksByStart } from '../../store/timeBlocks';
import { focusIsIn, moveFocus } from '../../theme/focus';

/** One item of the schedule in reading order: a meeting, or a block with whether it holds the present moment. */
export type ScheduleEntry<M> = { startMs: number; meeting: M; block?: undefined } | { startMs: number; block: TimeBlock; coversNow: boolean; meeting?: undefined };

/**
 * The schedule's meetings and blocks in the order they are read and reached
 * with Tab: by start, earliest first, a meeting before a block that starts
 * with it, blocks of equal start in the order given. What
 * covers what is left to their stacking levels, not to this order: a block
 * that holds the present moment is raised above the others.
 */
export function inReadingOrder<M>(meetings: readonly { meeting: M; startMs: number }[], blocks: readonly TimeBlock[], nowMs: number): ScheduleEntry<M>[] {
  const entries: ScheduleEntry<M>[] = [
    ...meetings.map(({ meeting, startMs }) => ({ startMs, meeting })),
    ...blocks.map((block) => ({ startMs: block.startTimeMs, block, coversNow: blockCovers(block, nowMs) })),
  ];
  // Stable: meetings stay before blocks of the same start, blocks in their order.
  return entries.sort((a, b) => a.startMs - b.startMs);
}

/** The element of a block's view that takes the focus. */
const focusTargetOf = (card: Element | null | undefined) => card?.querySelector<HTMLElement>('[tabindex="0"]') ?? null;

/**
 * Removes a block from the schedule, and when the focus was on it (its cross,
 * pressed from the keyboard or clicked), hands the focus to the next block by
 * time on the shown day, or when there is none to the schedule itself
 * (`schedule`), rather than letting it fall to the page.
 */
export function useRemoveBlock(
  blocks: readonly TimeBlock[],
  unschedule: (instanceId: string) => void,
  schedule: RefObject<HTMLElement | null>,
): (instanceId: string, byPointer: boolean) => void {
  const shown = useRef(blocks);
  shown.current = blocks;
  return useCallback(
    (instanceId: string, byPointer: boolean) => {
      const box = schedule.current;
      const cardOf = (id: string) => Array.from(box?.querySelectorAll<HTMLElement>('[data-instance-id]') ?? []).find((c) => c.dataset.instanceId === id);
      const hadFocus = focusIsIn(cardOf(instanceId));
      const ordered = sortTimeBlocksByStart(shown.current);
      const at = ordered.findIndex((b) => b.instanceId === instanceId);
      const next = at < 0 ? undefined : ordered[at + 1];
      unschedule(instanceId);
      if (!hadFocus) return;
      // The next block's view stays as it is: it takes the focus now, before the removed one goes.
      moveFocus((next && focusTargetOf(cardOf(next.instanceId))) || box, byPointer);
    },
    [unschedule, schedule],
  );
}
