import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { SortableContext } from '@dnd-kit/sortable';
import { verticalListSorting } from './sorting';
import { useTaskContext } from '../../store/TaskProvider';
import { autoGrow } from './autoGrow';
import { useFocusWhenShown } from './useFocusWhenShown';
import { PlusIcon } from './icons';
import { TaskItem } from './TaskItem';
import styles from './TaskList.module.css';

/** The "TASKS" panel: the task list in stored order, sortable by drag, and the add control. */
export function TaskList() {
  const { brainDumpTasks, addBrainDumpTask, toggleBrainDumpCompletion, removeTask, updateTask } = useTaskContext();
  const [adding, setAdding] = useState(false);
  const [newText, setNewText] = useState('');
  const fieldRef = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => {
    if (adding) autoGrow(fieldRef.current);
  }, [adding, newText]);
  useFocusWhenShown(fieldRef, adding);

  const close = () => {
    setNewText('');
    setAdding(false);
  };

  const onFieldKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      const text = newText.trim();
      if (text) addBrainDumpTask(text);
      close();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  };

  const ids = brainDumpTasks.map((t) => t.id);
  return (
    <section className={styles.panel} aria-labelledby="tasks-title">
      <h2 id="tasks-title" className={styles.title}>
        TASKS
      </h2>
      <ul className={styles.items}>
        <SortableContext items={ids} strategy={verticalListSorting}>
          {brainDumpTasks.map((task) => (
            <TaskItem
              key={task.id}
              task={task}
              onToggle={toggleBrainDumpCompletion}
              onRemove={removeTask}
              onUpdate={updateTask}
            />
          ))}
        </SortableContext>
        <li>
          {adding ? (
            <div className={styles.adding}>
              <span className={styles.spacer} />
              <textarea
                ref={fieldRef}
                className={styles.field}
                rows={1}
                value={newText}
                placeholder="Add task..."
                aria-label="New task"
                onChange={(e) => setNewText(e.target.value)}
                onKeyDown={onFieldKeyDown}
                onBlur={close}
              />
            </div>
          ) : (
            <button type="button" className={styles.add} onClick={() => setAdding(true)}>
              <PlusIcon className={styles.icon} />
              Add task
            </button>
          )}
        </li>
      </ul>
    </section>
  );
}
