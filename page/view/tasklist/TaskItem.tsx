import { memo, useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import { useDraggable } from '../dnd/layer';
import type { Task } from '../../store/types';
import { rowPayload } from '../dnd/payload';
import { isCompleted } from '../../store/tasks';
import { TaskTextField } from './TaskTextField';
import { CheckMark } from '../../theme/icons';
import styles from './TaskList.module.css';
import { classNames } from '../../theme/classNames';

export interface TaskItemProps {
  task: Task;
  /** The row's place in the list, from 1, and the number of the list's items: rows not drawn count too. */
  position: number;
  setSize: number;
  onToggle(id: string): void;
  /** `byPointer` when the delete button was pressed with a pointer rather than from the keyboard. */
  onRemove(id: string, byPointer: boolean): void;
  onUpdate(id: string, content: string): void;
}

/**
 * One row of the task list: completion circle, text (editable in place) and
 * delete button. The row follows the drag and makes room for a dragged row;
 * it redraws when its task, its editing or its own look changes, and no
 * other row's drag redraws it.
 */
export const TaskItem = memo(function TaskItem({ task, position, setSize, onToggle, onRemove, onUpdate }: TaskItemProps) {
  const [editing, setEditing] = useState(false);
  const { id, content, isGoal } = task;
  const data = useMemo(() => rowPayload({ id, content, isGoal }), [id, content, isGoal]);
  // A row being edited cannot be picked up, but stays a drop target for other rows.
  const { look, nodeRef, activator } = useDraggable<HTMLLIElement>(id, data, { disabled: editing, droppable: true });

  // A press that begins on the completion circle and is released a few pixels
  // away (not far enough to drag) still toggles, although the browser sends
  // that click to a common ancestor. After a drag the drag layer swallows the
  // click, so the listener never fires; the next press forgets it.
  const pendingCircleClick = useRef<(() => void) | null>(null);
  const onToggleRef = useRef(onToggle);
  onToggleRef.current = onToggle;
  const forgetCircleClick = () => {
    pendingCircleClick.current?.();
    pendingCircleClick.current = null;
  };
  const onCirclePointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    forgetCircleClick();
    if (!event.isPrimary || event.button !== 0) return;
    const doc = event.currentTarget.ownerDocument;
    const onClick = () => {
      forgetCircleClick();
      onToggleRef.current(task.id);
    };
    doc.addEventListener('click', onClick);
    doc.addEventListener('pointerdown', forgetCircleClick, true);
    pendingCircleClick.current = () => {
      doc.removeEventListener('click', onClick);
      doc.removeEventListener('pointerdown', forgetCircleClick, true);
    };
  };
  useEffect(() => forgetCircleClick, []);

  // The editor opens with the task's text each time; cancelling just closes it.
  const leave = () => setEditing(false);
  // An emptied text (or only spaces) is a cancel: it never deletes the task.
  // Otherwise a changed text is stored as typed, spaces kept.
  const commit = (text: string) => {
    if (text.trim() !== '' && text !== task.content) onUpdate(task.id, text);
    leave();
  };
  // Enter and Escape end the editor from the keyboard: the row takes the focus back
  // before the field goes (its blur then ends nothing more). Left for elsewhere, the focus stays there.
  const backToRow = () => nodeRef.current?.focus();

  const done = isCompleted(task);
  // Rows jump to their places: no sliding while sorting or after a drop.
  const style = look.x || look.y ? { transform: `translate(${look.x}px, ${look.y}px)` } : undefined;
  const rowClass = classNames(styles.row, editing && styles.editing, look.dragging && styles.dragging);

  return (
    <li
      ref={nodeRef}
      className={rowClass}
      style={style}
      data-task-id={task.id}
      {...activator}
      // A list item that takes the focus, not a button: a button's children
      // are presentational to assistive technology, so its "Mark as done" and
      // "Delete task" would be lost, and the list would lose its items.
      role="listitem"
      aria-roledescription="draggable task"
      aria-label={task.content}
      aria-posinset={position}
      aria-setsize={setSize}
    >
      <button
        type="button"
        className={classNames(styles.circle, done && styles.done)}
        aria-label={done ? 'Mark as not done' : 'Mark as done'}
        aria-pressed={done}
        onPointerDown={onCirclePointerDown}
        onClick={() => {
          // A pointer press is completed by the document listener; this is a click without one.
          if (!pendingCircleClick.current) onToggle(task.id);
        }}
      >
        {done && <CheckMark className={styles.check} />}
      </button>
      {editing ? (
        <TaskTextField
          initialText={task.content}
          label="Edit task"
          onCommit={(text) => {
            backToRow();
            commit(text);
          }}
          onCancel={() => {
            backToRow();
            leave();
          }}
          onLeave={commit}
        />
      ) : (
        <div className={classNames(styles.text, done && styles.done)} onDoubleClick={() => setEditing(true)}>
          {task.content}
        </div>
      )}
      <button type="button" className={styles.remove} aria-label="Delete task" onClick={(event) => onRemove(task.id, event.detail > 0)} />
    </li>
  );
});
