import { useEffect } from 'react';
import { resizeState } from './schedule/resizeState';
import { dragSession } from './dnd/dragSession';
import { editsText, keepsOwnKeys } from './keyTargets';
import { displayedDay } from './displayedDay';
import { useHostCommands } from './hostCommands';
import { dayChangeOf } from './dnd/keyboardSensor';
import { dragLayer } from './dnd/layer';

export type DayKey = 'previous' | 'next' | 'today';

/** Alt+Left shows the day before, Alt+Right the day after, Alt+Home today; no other modifier may be held. */
export function dayKeyOf(event: KeyboardEvent): DayKey | null {
  const change = dayChangeOf(event);
  if (change === null) return null;
  return change === 'today' ? 'today' : change < 0 ? 'previous' : 'next';
}

/** Whether the displayed day may change now: not while a block or row is dragged or a block resized. */
function mayChangeDay(): boolean {
  return !dragSession.running() && !resizeState.get().isResizing;
}

const ACTIONS: Record<DayKey, () => void> = {
  previous: () => displayedDay.step(-1),
  next: () => displayedDay.step(1),
  today: () => displayedDay.showToday(),
};

/**
 * The day keys anywhere on the planner except in text fields (where Alt with
 * an arrow or Home keeps its editing meaning) and dialogs, and the host's
 * "Go to Today". While an item is dragged or a block resized the day stays:
 * the drag's own handling decides what a day change means for it.
 */
export function useDayKeys(): void {
  useHostCommands((command) => {
    if (command !== 'go-to-today') return;
    // The desktop takes Alt+Home for the menu's "Go to Today" before the page
    // sees the key: during a drag the command is the drag's, as the key is.
    if (dragSession.running()) dragLayer.showDay('today');
    else if (mayChangeDay()) displayedDay.showToday();
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const key = dayKeyOf(event);
      if (!key || !(event.target instanceof Element)) return;
      if (editsText(event.target) || keepsOwnKeys(event.target)) return;
      // Taken from the engine whatever happens next: Alt+Left would otherwise go back in its history.
      event.preventDefault();
      if (mayChangeDay()) ACTIONS[key]();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}

/** Mounts the day keys and the host's "Go to Today"; renders nothing. */
export function DayKeys(): null {
  useDayKeys();
  return null;
}
