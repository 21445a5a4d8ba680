import { useState } from 'react';
import { useTaskContext } from '../store/TaskProvider';
import { PlannerDndContext } from './dnd/PlannerDndContext';
import { TaskList } from './tasklist/TaskList';
import { DailySchedule } from './schedule/DailySchedule';
import { DateHeader } from './DateHeader';
import { NowCard, useNowTask } from './NowCard';
import { ClearAllDialog } from './ClearAllDialog';
import { RestoreDialog } from './RestoreDialog';
import { UndoKeys } from './undoKeys';
import { useBlockStartNotifications } from './useBlockStartNotifications';
import styles from './PlannerPage.module.css';

/** The planner's one screen: date, present task, task list, schedule and "Clear All Tasks". */
export function PlannerPage() {
  const { scheduledTasks, clearAllTasks } = useTaskContext();
  const nowTask = useNowTask(scheduledTasks);
  useBlockStartNotifications(scheduledTasks);
  const [dialogOpen, setDialogOpen] = useState(false);

  return (
    <div className={styles.page}>
      <main className={styles.column}>
        <PlannerDndContext>
          <UndoKeys />
          <div className={styles.stack}>
            <DateHeader />
            <NowCard task={nowTask} />
            <div className={styles.card}>
              <TaskList />
            </div>
            <div className={styles.card}>
              <DailySchedule />
            </div>
            <ClearAllDialog open={dialogOpen} onOpenChange={setDialogOpen} onConfirm={clearAllTasks} />
            <RestoreDialog />
          </div>
        </PlannerDndContext>
      </main>
    </div>
  );
}
