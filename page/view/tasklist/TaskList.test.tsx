import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PlannerDndContext } from '../dnd/PlannerDndContext';
import { TaskProvider, useTaskContext } from '../../store/TaskProvider';
import { MemoryStorage } from '../../store/memoryStorage';
import { getNotificationState } from '../../store/notifications';
import { resetNotificationQueue } from '../../store/testSupport';
import type { Task, TaskContextValue } from '../../store/types';
import { TaskList } from './TaskList';
import styles from './TaskList.module.css';

let store: TaskContextValue;
function Spy() {
  store = useTaskContext();
  return null;
}

function renderList(tasks: Partial<Task>[] = []) {
  const storage = new MemoryStorage();
  storage.setItem('brainDumpTasks', JSON.stringify(tasks.map((t, i) => ({ id: `t${i}`, content: `Task ${i}`, createdAtMs: 0, ...t }))));
  storage.setItem('lastCheckDay', new Date().toDateString());
  render(
    <TaskProvider storage={storage}>
      <PlannerDndContext>
        <Spy />
        <TaskList />
      </PlannerDndContext>
    </TaskProvider>,
  );
  return userEvent.setup();
}

const titles = () => getNotificationState().notifications.map((t) => t.title);
const rowOf = (text: string) => screen.getByText(text).closest('li')!;
const contents = () => store.brainDumpTasks.map((t) => t.content);

beforeEach(() => resetNotificationQueue());
afterEach(cleanup);

describe('TaskList adding', () => {
  it('shows only the add control, under the panel title, for an empty list', () => {
    renderList();
    const panel = screen.getByRole('region', { name: 'TASKS' });
    expect(within(panel).queryAllByRole('listitem')).toHaveLength(1);
    expect(within(panel).getAllByRole('button').map((b) => b.textContent)).toEqual(['Add task']);
  });

  it.each([
    ['trims the text', '  word  {Enter}', ['word']],
    ['adds nothing for spaces only', '   {Enter}', []],
    ['keeps a Shift+Enter line break', 'one{Shift>}{Enter}{/Shift}two{Enter}', ['one\ntwo']],
    ['discards on Escape', 'draft{Escape}', []],
  ])('%s and closes the field', async (_n, keys, expected) => {
    const user = renderList();
    await user.click(screen.getByRole('button', { name: 'Add task' }));
    const field = screen.getByPlaceholderText('Add task...');
    expect(document.activeElement).toBe(field);
    await user.keyboard(keys);
    expect(contents()).toEqual(expected);
    expect(screen.queryByPlaceholderText('Add task...')).toBeNull();
  });

  it('discards typed text when the field loses the focus', async () => {
    const user = renderList();
    await user.click(screen.getByRole('button', { name: 'Add task' }));
    await user.keyboard('draft');
    act(() => screen.getByPlaceholderText('Add task...').blur());
    expect(contents()).toEqual([]);
    expect(screen.queryByPlaceholderText('Add task...')).toBeNull();
  });
});

describe('TaskList editing', () => {
  async function edit(keys: string, content = 'Plan week') {
    const user = renderList([{ content }]);
    // A plain double click: user-event's synthetic pointer arms the drag context in jsdom.
    fireEvent.doubleClick(screen.getByText(content));
    const field = screen.getByRole('textbox', { name: 'Edit task' }) as HTMLTextAreaElement;
    expect(field.value).toBe(content);
    expect(document.activeElement).toBe(field);
    expect(field.closest('li')?.getAttribute('aria-label')).toBe(content);
    if (keys) await user.keyboard(keys);
    return { user, field };
  }

  it.each([
    ['stores a trailing space as typed', ' {Enter}', 'Plan week ', ['Task updated']],
    ['restores an emptied text and calls nothing', '{Control>}a{/Control}{Backspace}{Enter}', 'Plan week', []],
    ['restores a text of spaces and calls nothing', '{Control>}a{/Control}   {Enter}', 'Plan week', []],
    ['calls nothing for an unchanged text', '{Enter}', 'Plan week', []],
    ['cancels on Escape', ' more{Escape}', 'Plan week', []],
    ['inserts a line break with Shift+Enter', '{Shift>}{Enter}{/Shift}now{Enter}', 'Plan week\nnow', ['Task updated']],
  ])('%s', async (_n, keys, stored, notes) => {
    await edit(keys);
    expect(contents()).toEqual([stored]);
    expect(titles()).toEqual(notes);
    expect(screen.queryByRole('textbox', { name: 'Edit task' })).toBeNull();
  });

  it('commits when the field loses the focus', async () => {
    const { field } = await edit(' later');
    act(() => field.blur());
    expect(contents()).toEqual(['Plan week later']);
  });

  it('cannot be picked up while editing, but stays a drop target', async () => {
    const { field } = await edit('');
    const row = field.closest('li')!;
    expect(row.className).toContain(styles.editing);
    expect(row.getAttribute('aria-disabled')).toBe('true');
    fireEvent.keyDown(field, { code: 'Space', key: ' ' });
    expect(row.className).not.toContain(styles.dragging);
  });
});

describe('TaskList rows', () => {
  // Rows are drag sources; user-event's synthetic pointer in jsdom arms the drag
  // context, so plain clicks are used here (the browser tests press and move for real).
  it('toggles completion with the circle and shows the check mark', () => {
    renderList([{ content: 'Gym' }]);
    const circle = screen.getByRole('button', { name: 'Mark as done' });
    fireEvent.click(circle);
    expect(store.brainDumpTasks[0].completed).toBe(true);
    expect(circle.getAttribute('aria-pressed')).toBe('true');
    expect(circle.className).toContain(styles.done);
    expect(circle.querySelector('svg')).not.toBeNull();
    expect(screen.getByText('Gym').className).toContain(styles.done);
    fireEvent.click(screen.getByRole('button', { name: 'Mark as not done' }));
    expect(store.brainDumpTasks[0].completed).toBe(false);
    expect(circle.getAttribute('aria-pressed')).toBe('false');
    expect(circle.className).not.toContain(styles.done);
    expect(circle.querySelector('svg')).toBeNull();
    expect(screen.getByText('Gym').className).not.toContain(styles.done);
  });

  it('shows as done only a task whose stored "completed" is true', () => {
    renderList([{ completed: true }, { completed: 'true' as never }, { completed: 1 as never }, { completed: 'false' as never }]);
    const circles = screen.getAllByRole('button', { name: /^Mark as/ });
    expect(circles.map((c) => c.getAttribute('aria-label'))).toEqual(['Mark as not done', 'Mark as done', 'Mark as done', 'Mark as done']);
    expect(screen.getByText('Task 1').className).not.toContain(styles.done);
  });

  it('deletes a task with its delete button', () => {
    renderList([{ content: 'A' }, { content: 'B' }]);
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete task' })[0]);
    expect(contents()).toEqual(['B']);
    expect(titles()).toEqual(['Task removed']);
  });

  it('lists the tasks in store order, each a keyboard focus stop carrying its drag payload', () => {
    renderList([{ content: 'A' }, { content: 'B', isGoal: true }]);
    const rows = [rowOf('A'), rowOf('B')];
    expect(rows.map((r) => r.tabIndex)).toEqual([0, 0]);
    expect(rows.map((r) => r.dataset.taskId)).toEqual(['t0', 't1']);
  });

  // A row must not be a button: a button's children are presentational, so
  // WebKit's accessibility tree would drop the row's own controls.
  it('makes each row an item of the list, described as draggable, whose controls stay its own, and picks it up with Space', () => {
    renderList([{ content: 'A' }]);
    const list = screen.getByRole('list');
    const row = rowOf('A');
    expect(within(list).getAllByRole('listitem')[0]).toBe(row);
    expect([row.getAttribute('role'), row.getAttribute('aria-roledescription'), row.hasAttribute('aria-pressed')]).toEqual([
      'listitem',
      'draggable task',
      false,
    ]);
    expect(within(row).getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual(['Mark as done', 'Delete task']);
    act(() => row.focus());
    fireEvent.keyDown(row, { code: 'Space', key: ' ' });
    expect(row.className).toContain(styles.dragging);
  });
});
