import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useSortableOrder } from '../dnd/layer';
import { useDragSelector } from '../dnd/dragSession';
import { useTaskContext } from '../../store/TaskProvider';
import { TaskTextField } from './TaskTextField';
import { PlusIcon } from '../../theme/icons';
import { TaskItem } from './TaskItem';
import { fillerHeight } from './virtualRows';
import { useFocusedRow, useVirtualRows } from './useVirtualRows';
import styles from './TaskList.module.css';
import { focusIsIn, moveFocus } from '../../theme/focus';

/** The drawn row of task `id` in `list`, if any. */
function rowOf(list: HTMLElement | null, id: string): HTMLElement | null {
  if (!list) return null;
  for (const child of list.children) if ((child as HTMLElement).dataset.taskId === id) return child as HTMLElement;
  return null;
}

/** Where the focus goes once the list has redrawn: a row by its task, or "Add task" (null). */
interface PendingFocus {
  taskId: string | null;
  byPointer: boolean;
}

/** The steps, in CSS pixels, in which the list follows a dragged row to draw the rows where it is held. */
const HELD_STEP = 200;

/**
 * The "TASKS" panel: the task list in stored order, sortable by drag, and the
 * add control. A long list draws only the rows near the window, and wherever
 * the page is scrolled also the first and the last row (the Tab order enters
 * the list at either end), the focused row with its neighbours (Tab and
 * Shift+Tab go on from it) and the dragged row, with the rows where it is
 * held. Each row says its place in the
 * whole list, so a screen reader knows the list's length however few rows are drawn.
 */
export function TaskList() {
  const { brainDumpTasks, addBrainDumpTask, toggleBrainDumpCompletion, removeTask, updateTask } = useTaskContext();
  const [adding, setAdding] = useState(false);
  const addRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  // The focus never falls to the page when what held it goes: it is given on after the redraw.
  const pendingFocus = useRef<PendingFocus | null>(null);
  useLayoutEffect(() => {
    const pending = pendingFocus.current;
    if (!pending) return;
    pendingFocus.current = null;
    const row = pending.taskId === null ? null : rowOf(listRef.current, pending.taskId);
    moveFocus(row ?? addRef.current, pending.byPointer);
  });
  // Closing drops the field and its text: the next one opens empty.
  const close = () => setAdding(false);
  // Enter and Escape end the field from the keyboard: "Add task" takes the focus, so that
  // Enter or Space opens the next field at once. A field left for elsewhere keeps the focus where it went.
  const closeToAdd = () => {
    pendingFocus.current = { taskId: null, byPointer: false };
    close();
  };
  const add = (text: string) => {
    const trimmed = text.trim();
    if (trimmed) addBrainDumpTask(trimmed);
    closeToAdd();
  };

  const ids = useMemo(() => brainDumpTasks.map((t) => t.id), [brainDumpTasks]);
  const idsNow = useRef(ids);
  idsNow.current = ids;
  // A deleted row hands the focus it held to the next row, else the previous one, else "Add task".
  const remove = useCallback(
    (id: string, byPointer: boolean) => {
      const all = idsNow.current;
      const at = all.indexOf(id);
      const row = rowOf(listRef.current, id);
      if (at >= 0 && focusIsIn(row)) pendingFocus.current = { taskId: all[at + 1] ?? all[at - 1] ?? null, byPointer };
      removeTask(id);
    },
    [removeTask],
  );
  useSortableOrder(ids);
  const focusedId = useFocusedRow(listRef);
  const draggedId = useDragSelector((session) => (session ? session.item.id : null));
  // Where the dragged row is held, in coarse steps: the list redraws once per step, not on every move.
  // Only while it is held outside the rows drawn around the window (a keyboard drag ahead of the page's
  // scrolling; a pointer's row is always in the window), so a pointer drag never redraws the list.
  const drawn = useRef<{ from: number; to: number; draggedTop: number } | null>(null);
  const heldStep = useDragSelector((session) => {
    const span = drawn.current;
    if (!session || !span) return null;
    const at = span.draggedTop + session.moved.y;
    return at >= span.from && at < span.to ? null : Math.round(session.moved.y / HELD_STEP);
  });
  const focused = focusedId === null ? -1 : ids.indexOf(focusedId);
  const dragged = typeof draggedId === 'string' ? ids.indexOf(draggedId) : -1;
  const count = ids.length;
  // Kept as one array while its rows stay the same, so that the rows to draw are worked out again only when they change.
  const keep = useMemo(
    () => (focused < 0 ? [0, count - 1, dragged] : [0, count - 1, dragged, focused - 1, focused, focused + 1]),
    [focused, count, dragged],
  );
  const held = dragged < 0 || heldStep === null ? null : { index: dragged, moved: heldStep * HELD_STEP };
  const { runs, layout, around } = useVirtualRows(listRef, ids, keep, held);
  const { starts } = layout;
  drawn.current = dragged < 0 ? null : { from: starts[Math.min(around.from, count)], to: starts[Math.min(around.to, count)], draggedTop: starts[dragged] };

  // The list's items: rows and the add control, which is the last of them.
  const setSize = count + 1;
  const items = [];
  let next = 0;
  const filler = (from: number, to: number) => (
    <li key={`filler-${from}`} className={styles.filler} style={{ height: `${fillerHeight(layout, from, to)}px` }} aria-hidden="true" />
  );
  for (const { from, to } of runs) {
    if (from > next) items.push(filler(next, from));
    for (let i = from; i < to; i++) {
      const task = brainDumpTasks[i];
      items.push(
        <TaskItem key={task.id} task={task} position={i + 1} setSize={setSize} onToggle={toggleBrainDumpCompletion} onRemove={remove} onUpdate={updateTask} />,
      );
    }
    next = to;
  }
  if (next < count) items.push(filler(next, count));

  return (
    <section className={styles.panel} aria-labelledby="tasks-title">
      <h2 id="tasks-title" className={styles.title}>
        TASKS
      </h2>
      {/* Named a list outright: WebKit takes an unstyled list for a layout box and drops its list semantics. */}
      <ul ref={listRef} className={styles.items} role="list">
        {items}
        <li aria-posinset={setSize} aria-setsize={setSize}>
          {adding ? (
            <div className={styles.adding}>
              <span className={styles.spacer} />
              <TaskTextField label="New task" placeholder="Add task..." onCommit={add} onCancel={closeToAdd} onLeave={close} />
            </div>
          ) : (
            <button type="button" ref={addRef} className={styles.add} onClick={() => setAdding(true)}>
              <PlusIcon className={styles.icon} />
              Add task
            </button>
          )}
        </li>
      </ul>
    </section>
  );
}
