import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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
import { dragSession } from '../dnd/dragSession';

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

describe('TaskList focus', () => {
  const focused = () => document.activeElement;
  const addButton = () => screen.getByRole('button', { name: 'Add task' });

  it.each([
    ['Enter adds the task', 'Buy milk{Enter}', ['Buy milk']],
    ['Enter on an empty field', '{Enter}', []],
    ['Escape', 'draft{Escape}', []],
  ])('after %s, "Add task" has the focus: the next task is typed at once with Enter', async (_n, keys, added) => {
    const user = renderList();
    await user.click(addButton());
    await user.keyboard(keys);
    expect(contents()).toEqual(added);
    expect(focused()).toBe(addButton());
    // The next task, typed straight on: nothing is lost, and Space opens the field too.
    await user.keyboard('{Enter}Call Sam{Enter} Water plants{Enter}');
    expect(contents()).toEqual([...added, 'Call Sam', 'Water plants']);
    expect(focused()).toBe(addButton());
  });

  it('a field left for elsewhere leaves the focus where it went', async () => {
    const user = renderList([{ content: 'A' }]);
    await user.click(addButton());
    act(() => rowOf('A').focus());
    expect(screen.queryByPlaceholderText('Add task...')).toBeNull();
    expect(focused()).toBe(rowOf('A'));
  });

  it.each([
    ['the next row', 1, 'C'],
    ['the previous row when it was the last', 2, 'B'],
  ])('a deleted row hands the focus to %s', async (_n, index, next) => {
    const user = renderList([{ content: 'A' }, { content: 'B' }, { content: 'C' }]);
    const remove = screen.getAllByRole('button', { name: 'Delete task' })[index];
    act(() => remove.focus());
    await user.keyboard('{Enter}');
    expect(contents()).toEqual(['A', 'B', 'C'].filter((_, i) => i !== index));
    expect(focused()).toBe(rowOf(next));
    // From the keyboard: the focus shows its ring (no mark of a pointer's focus).
    expect(rowOf(next).hasAttribute('data-pointer-focus')).toBe(false);
  });

  it('the last row deleted hands the focus to "Add task", marked as a pointer’s focus when clicked', () => {
    renderList([{ content: 'A' }]);
    const remove = screen.getByRole('button', { name: 'Delete task' });
    act(() => remove.focus());
    fireEvent.click(remove, { detail: 1 });
    expect(contents()).toEqual([]);
    expect(focused()).toBe(addButton());
    expect(addButton().hasAttribute('data-pointer-focus')).toBe(true);
  });

  it('a row deleted while the focus is elsewhere leaves the focus there', () => {
    renderList([{ content: 'A' }, { content: 'B' }]);
    act(() => rowOf('B').focus());
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete task' })[0]);
    expect(contents()).toEqual(['B']);
    expect(focused()).toBe(rowOf('B'));
  });

  it.each([
    ['Enter', ' more{Enter}', 'Plan more'],
    ['Escape', ' more{Escape}', 'Plan'],
  ])('an edit ended with %s gives the focus back to its row', async (_n, keys, stored) => {
    const user = renderList([{ content: 'Plan' }]);
    fireEvent.doubleClick(screen.getByText('Plan'));
    await user.keyboard(keys);
    expect(contents()).toEqual([stored]);
    expect(focused()).toBe(rowOf(stored));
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

describe('TaskList drawing a long list', () => {
  // jsdom lays nothing out: rows are 16 px high (the estimate) with no gap,
  // the window 768 px tall, and the list's top is wherever the test puts it;
  // the rows' heights come from a resize observer the test drives.
  const COUNT = 300;
  let observed: Set<Element>;
  let report: (sizes: [Element, number][]) => void;

  class FakeResizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {
      report = (sizes) =>
        this.callback(
          sizes.map(([target, blockSize]) => ({ target, borderBoxSize: [{ blockSize, inlineSize: 200 }], contentRect: { height: blockSize } }) as unknown as ResizeObserverEntry),
          this as unknown as ResizeObserver,
        );
    }
    observe(node: Element) {
      observed.add(node);
    }
    unobserve(node: Element) {
      observed.delete(node);
    }
    disconnect() {
      observed.clear();
    }
  }

  beforeEach(() => {
    observed = new Set();
    vi.stubGlobal('ResizeObserver', FakeResizeObserver);
    vi.stubGlobal('scrollBy', vi.fn());
  });
  afterEach(() => vi.unstubAllGlobals());

  function renderLong() {
    const user = renderList(Array.from({ length: COUNT }, () => ({})));
    const list = screen.getByRole('list');
    let listTop = 0;
    list.getBoundingClientRect = () => ({ top: listTop }) as DOMRect;
    /** Scrolls the page so that the window's top lies `y` px below the list's top. */
    const scrollTo = (y: number) => {
      listTop = -y;
      act(() => window.dispatchEvent(new Event('scroll')));
    };
    return { user, list, scrollTo };
  }

  const drawn = () => Array.from(document.querySelectorAll<HTMLElement>('li[data-task-id]'), (r) => Number(r.dataset.taskId!.slice(1)));
  const row = (i: number) => document.querySelector<HTMLElement>(`li[data-task-id="t${i}"]`);
  const fillers = () => Array.from(document.querySelectorAll<HTMLElement>(`li.${styles.filler}`), (f) => f.style.height);
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

  it('draws the rows of the window and one and a half windows around it, the first and the last, with a filler for the rest', () => {
    renderLong();
    // 1.5 windows above the list's top reach nothing; the window and 1.5 below it reach 1920 px: 120 rows.
    expect(drawn()).toEqual([...range(0, 120), 299]);
    expect(fillers()).toEqual([`${(299 - 120) * 16}px`]);
    expect(observed.size).toBe(121);
  });

  it('moves the drawn rows with the scroll once fewer than a window is left beyond it, and lets their observation go', () => {
    const { scrollTo } = renderLong();
    scrollTo(900);
    // The window shows 900 to 1668 px; a window's height below it reaches row 153, past the 120 drawn:
    // the rows from 900 - 1152 to 1668 + 1152 px are drawn, rows 0 to 176.
    expect(drawn()).toEqual([...range(0, 177), 299]);
    scrollTo(916);
    // A window's height around it (rows 9 to 153) is drawn already: nothing is redrawn.
    expect(drawn()).toEqual([...range(0, 177), 299]);
    scrollTo(4000);
    // From 4000 - 1152 px: row 178 to the end.
    expect(drawn()).toEqual([0, ...range(178, 300)]);
    expect(fillers()).toEqual([`${177 * 16}px`]);
    expect(new Set(observed)).toEqual(new Set(drawn().map(row)));
  });

  it('keeps each measured height for the filler that stands in for the row, and scrolls by the change of a row above the window', () => {
    const { scrollTo } = renderLong();
    act(() => report([[row(1)!, 40]]));
    // The row is in the window: the page does not scroll.
    expect(window.scrollBy).not.toHaveBeenCalled();
    scrollTo(4000);
    // Row 1 is 24 px taller: the rows from 4000 - 1152 px start at row 176, not 178; the filler stands for rows 1 to 175.
    expect(drawn().slice(0, 2)).toEqual([0, 176]);
    expect(fillers()).toEqual([`${174 * 16 + 40}px`]);
    const above = row(200)!;
    above.getBoundingClientRect = () => ({ top: -30 }) as DOMRect;
    act(() => report([[above, 30], [row(260)!, 16]]));
    expect(window.scrollBy).toHaveBeenCalledExactlyOnceWith(0, 14);
    // The same height again changes nothing.
    act(() => report([[above, 30]]));
    expect(window.scrollBy).toHaveBeenCalledTimes(1);
  });

  it('gives every row its place in the whole list, the add control last', () => {
    renderLong();
    const items = screen.getAllByRole('listitem');
    expect(items).toHaveLength(122);
    expect(items.map((i) => [i.getAttribute('aria-posinset'), i.getAttribute('aria-setsize')])).toEqual(
      [...range(1, 121), 300, 301].map((p) => [String(p), '301']),
    );
  });

  it('walks with Tab from row to row past the drawn ones, and keeps the focused row drawn when scrolled away until the focus leaves the list', async () => {
    const { user, scrollTo } = renderLong();
    act(() => row(118)!.focus());
    for (let i = 0; i < 9; i++) await user.tab();
    // Each row is three stops (the row, its circle, its delete button): three rows on.
    expect(document.activeElement).toBe(row(121));
    expect(drawn()).toContain(122);
    scrollTo(4000);
    expect(drawn()).toEqual([0, 120, 121, 122, ...range(178, 300)]);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(within(row(120)!).getByRole('button', { name: 'Delete task' }));
    act(() => screen.getByRole('button', { name: 'Add task' }).focus());
    expect(drawn()).toEqual([0, ...range(178, 300)]);
  });

  it('keeps the row being edited drawn, with its field and text, when the page scrolls away from it', async () => {
    const { user, scrollTo } = renderLong();
    fireEvent.doubleClick(screen.getByText('Task 3'));
    await user.keyboard(' more');
    scrollTo(4000);
    expect(drawn()).toEqual([0, 2, 3, 4, ...range(178, 300)]);
    const field = within(row(3)!).getByRole('textbox', { name: 'Edit task' }) as HTMLTextAreaElement;
    expect([field.value, document.activeElement]).toEqual(['Task 3 more', field]);
    await user.keyboard('{Enter}');
    expect(contents()[3]).toBe('Task 3 more');
  });

  it('reaches the last row with Shift+Tab from the add control wherever the page is scrolled', async () => {
    const { user } = renderLong();
    act(() => screen.getByRole('button', { name: 'Add task' }).focus());
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(within(row(299)!).getByRole('button', { name: 'Delete task' }));
  });

  it('keeps the dragged row drawn for the whole drag, and the rows where it is held', () => {
    const { scrollTo, list } = renderLong();
    // The rows where the list draws them, each 16 px below the one before, moved by their transform.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const index = Number(this.dataset.taskId?.slice(1) ?? NaN);
      if (Number.isNaN(index)) return { top: 0, left: 0, width: 0, height: 0, bottom: 0, right: 0, x: 0, y: 0 } as DOMRect;
      const moved = Number(/translate\(-?[\d.]+px, (-?[\d.]+)px\)/.exec(this.style.transform)?.[1] ?? 0);
      const top = list.getBoundingClientRect().top + index * 16 + moved;
      return { top, left: 0, width: 200, height: 16, bottom: top + 16, right: 200, x: 0, y: top } as DOMRect;
    });
    const dragged = row(5)!;
    act(() => dragged.focus());
    fireEvent.keyDown(dragged, { code: 'Space', key: ' ' });
    // 125 rows on, one row a step, most of them not drawn when the drag began: held 2000 px below its place,
    // ahead of the page, which jsdom does not scroll.
    for (let i = 0; i < 125; i++) fireEvent.keyDown(document, { code: 'ArrowDown', key: 'ArrowDown' });
    expect(dragSession.getSnapshot()!.over?.id).toBe('t130');
    expect(dragged.style.transform).toBe('translate(0px, 2000px)');
    // The rows within a window's height of 2080 px: rows 82 to 177.
    expect(drawn()).toEqual([...range(0, 178), 299]);
    act(() => screen.getByRole('button', { name: 'Add task' }).focus());
    scrollTo(4000);
    expect(drawn()).toEqual([0, 5, ...range(82, 300)]);
    expect(row(5)).toBe(dragged);
    expect(dragged.className).toContain(styles.dragging);
    fireEvent.keyDown(document, { code: 'Escape', key: 'Escape' });
    expect(drawn()).toEqual([0, ...range(178, 300)]);
  });
});
