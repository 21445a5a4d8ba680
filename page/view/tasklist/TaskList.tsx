import { useMemo, useState } from 'react';
import { useSortableOrder } from '../dnd/layer';
import { useTaskContext } from '../../store/TaskProvider';
import { TaskTextField } from './TaskTextField';
import { PlusIcon } from '../../theme/icons';
import { TaskItem } from './TaskItem';
import styles from './TaskList.module.css';

/** The "TASKS" panel: the task list in stored order, sortable by drag, and the add control. */
export function TaskList() {
  const { brainDumpTasks, addBrainDumpTask, toggleBrainDumpCompletion, removeTask, updateTask } = useTaskContext();
  const [adding, setAdding] = useState(false);
  // Closing drops the field and its text: the next one opens empty.
  const close = () => setAdding(false);
  const add = (text: string) => {
    const trimmed = text.trim();
    if (trimmed) addBrainDumpTask(trimmed);
    close();
  };

  const ids = useMemo(() => brainDumpTasks.map((t) => t.id), [brainDumpTasks]);
  useSortableOrder(ids);
  return (
    <section className={styles.panel} aria-labelledby="tasks-title">
      <h2 id="tasks-title" className={styles.title}>
        TASKS
      </h2>
      {/* Named a list outright: WebKit takes an unstyled list for a layout box and drops its list semantics. */}
      <ul className={styles.items} role="list">
        {brainDumpTasks.map((task) => (
          <TaskItem key={task.id} task={task} onToggle={toggleBrainDumpCompletion} onRemove={removeTask} onUpdate={updateTask} />
        ))}
        <li>
          {adding ? (
            <div className={styles.adding}>
              <span className={styles.spacer} />
              <TaskTextField label="New task" placeholder="Add task..." onCommit={add} onCancel={close} onLeave={close} />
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
