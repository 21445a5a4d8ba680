import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { getNotificationState } from '../store';
import { PlannerPage } from './PlannerPage';
import { isolatePlannerTests, renderWithStore, store } from './testSupport';
import { historyKeyOf } from './undoKeys';
import { resizeState } from './schedule/resizeState';
import { dragSession } from './dnd/dragSession';

/** A page with tasks "A" and "B"; returns its storage after "B" was deleted. */
function renderWithDeletion() {
  const { storage } = renderWithStore(<PlannerPage />);
  act(() => store.addBrainDumpTask('A'));
  act(() => store.addBrainDumpTask('B'));
  const before = storage.getItem('brainDumpTasks');
  act(() => store.removeTask(store.brainDumpTasks[1].id));
  return { storage, before, after: storage.getItem('brainDumpTasks') };
}

const contents = () => store.brainDumpTasks.map((t) => t.content);
const lastNote = () => getNotificationState().notifications[0]?.description;

isolatePlannerTests();

describe('historyKeyOf', () => {
  const key = (init: KeyboardEventInit) => historyKeyOf(new KeyboardEvent('keydown', init));
  it.each([
    ['Ctrl+Z', { key: 'z', code: 'KeyZ', ctrlKey: true }, 'undo'],
    ['Ctrl+Shift+Z', { key: 'Z', code: 'KeyZ', ctrlKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y', { key: 'y', code: 'KeyY', ctrlKey: true }, 'redo'],
    ['Cmd+Z', { key: 'z', code: 'KeyZ', metaKey: true }, 'undo'],
    ['Ctrl+Z on a German layout (Z where Y is)', { key: 'z', code: 'KeyY', ctrlKey: true }, 'undo'],
    ['Ctrl+Z on a Cyrillic layout', { key: 'я', code: 'KeyZ', ctrlKey: true }, 'undo'],
    ['Z alone', { key: 'z', code: 'KeyZ' }, null],
    ['Ctrl+Alt+Z', { key: 'z', code: 'KeyZ', ctrlKey: true, altKey: true }, null],
    ['Ctrl+Shift+Y', { key: 'Y', code: 'KeyY', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+X', { key: 'x', code: 'KeyX', ctrlKey: true }, null],
  ])('%s', (_name, init, expected) => expect(key(init)).toBe(expected));
});

describe('undo and redo keys on the planner', () => {
  it('undo restores the stored text; both redo keys make the change again', async () => {
    const user = userEvent.setup();
    const { storage, before, after } = renderWithDeletion();
    await user.keyboard('{Control>}z{/Control}');
    expect(storage.getItem('brainDumpTasks')).toBe(before);
    expect(lastNote()).toBe('Undone: Delete task');
    await user.keyboard('{Control>}{Shift>}z{/Shift}{/Control}');
    expect(storage.getItem('brainDumpTasks')).toBe(after);
    expect(lastNote()).toBe('Redone: Delete task');
    await user.keyboard('{Control>}z{/Control}{Control>}y{/Control}');
    expect(storage.getItem('brainDumpTasks')).toBe(after);
  });

  it("gives the keys to a focused text field's own history, whose command the page runs itself", () => {
    renderWithDeletion();
    fireEvent.click(screen.getByRole('button', { name: 'Add task' }));
    const field = screen.getByPlaceholderText('Add task...');
    expect(document.activeElement).toBe(field);
    // jsdom has no editing commands; the engines' own is checked end to end.
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, 'execCommand', { value: execCommand, configurable: true });
    try {
      const cases: [KeyboardEventInit, string][] = [
        [{ key: 'z', code: 'KeyZ', ctrlKey: true }, 'undo'],
        [{ key: 'Z', code: 'KeyZ', ctrlKey: true, shiftKey: true }, 'redo'],
        [{ key: 'y', code: 'KeyY', ctrlKey: true }, 'redo'],
      ];
      for (const [init, command] of cases) {
        execCommand.mockClear();
        const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
        fireEvent(field, event);
        expect(execCommand.mock.calls).toEqual([[command]]);
        expect(event.defaultPrevented).toBe(true);
        expect(contents()).toEqual(['A']);
      }
    } finally {
      delete (document as { execCommand?: unknown }).execCommand;
    }
  });

  it('does nothing while a block is resized', () => {
    renderWithDeletion();
    resizeState.start('some-block');
    fireEvent.keyDown(document.body, { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(contents()).toEqual(['A']);
    resizeState.stop();
    fireEvent.keyDown(document.body, { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(contents()).toEqual(['A', 'B']);
  });

  it('does nothing while a row is dragged by keyboard', async () => {
    renderWithDeletion();
    const row = screen.getByText('A').closest('li')!;
    row.focus();
    fireEvent.keyDown(row, { code: 'Space', key: ' ' });
    expect(dragSession.running()).toBe(true);
    fireEvent.keyDown(row, { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(contents()).toEqual(['A']);
    // The keyboard drag listens for its keys from the next task on.
    await act(() => new Promise((r) => setTimeout(r, 0)));
    fireEvent.keyDown(row, { code: 'Escape', key: 'Escape' });
    expect(dragSession.running()).toBe(false);
    fireEvent.keyDown(row, { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(contents()).toEqual(['A', 'B']);
  });

  it('does nothing while the "Clear All Tasks" dialog is open', async () => {
    const user = userEvent.setup();
    renderWithDeletion();
    await user.click(screen.getByRole('button', { name: 'Clear All Tasks' }));
    await screen.findByRole('alertdialog');
    await user.keyboard('{Control>}z{/Control}');
    expect(contents()).toEqual(['A']);
  });
});
