import { useEffect, useRef } from 'react';
import { useTaskContext } from '../store/TaskProvider';
import { resizeState } from './schedule/resizeState';
import { dragSession } from './dnd/dragSession';
import { editsText, keepsOwnKeys } from './keyTargets';
import { displayedDay } from './displayedDay';
import { keyOf } from '../theme/keys';

export type HistoryKey = 'undo' | 'redo';

/** The letter a shortcut names: its printed character, or its key position on a layout without Latin letters. */
function letterOf(event: KeyboardEvent): string {
  const key = keyOf(event);
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  return /^Key[A-Z]$/.test(event.code) ? event.code.slice(3).toLowerCase() : '';
}

/** Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Cmd in place of Ctrl where that is the habit). */
export function historyKeyOf(event: KeyboardEvent): HistoryKey | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const letter = letterOf(event);
  if (letter === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (letter === 'y' && !event.shiftKey) return 'redo';
  return null;
}

/**
 * Undo and redo from the keyboard, anywhere on the planner except in
 * dialogs; in a text field they undo and redo its own typing. While a block or
 * row is dragged or a block resized the keys do nothing to the planner: the
 * change in progress would otherwise land on a state the user can no longer see.
 * A change to blocks of another day brings that day into view.
 */
export function useUndoKeys(): void {
  const { undo, redo } = useTaskContext();
  const actions = useRef({ undo, redo });
  actions.current = { undo, redo };

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const key = historyKeyOf(event);
      if (!key || !(event.target instanceof Element)) return;
      if (editsText(event.target)) {
        // The field's own history. WebKitGTK binds no key to it, so the keys
        // run the editing command themselves, the same in every engine.
        event.preventDefault();
        document.execCommand(key);
        return;
      }
      if (keepsOwnKeys(event.target)) return;
      event.preventDefault();
      if (dragSession.running() || resizeState.get().isResizing) return;
      displayedDay.reveal(actions.current[key]());
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}

/** Mounts the undo and redo keys; renders nothing. */
export function UndoKeys(): null {
  useUndoKeys();
  return null;
}
