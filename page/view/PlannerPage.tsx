import { useState } from 'react';
import { useTaskContext } from '../store/TaskProvider';
import { PlannerDndContext } from './dnd/PlannerDndContext';
import { TaskList } from './tasklist/TaskList';
import { DailySchedule } from './schedule/DailySchedule';
import { CarriedBlock } from './schedule/CarriedBlock';
import { DateHeader } from './DateHeader';
import { TodayNowCard, useNowTask } from './NowCard';
import { ClearAllDialog } from './ClearAllDialog';
import { RestoreDialog } from './RestoreDialog';
import { UndoKeys } from './undoKeys';
import { DayKeys } from './dayKeys';
import { displayedDay } from './displayedDay';
import { useBlockStartNotifications } from './useBlockStartNotifications';
import styles from './PlannerPage.module.css';

/**
 * The planner's one screen: the displayed day's date, the present task (of
 * today, whatever day is displayed), task list, schedule and "Clear All Tasks".
 */
export function PlannerPage() {
  const { scheduledTasks, clearAllTasks } = useTaskContext();
  const nowTask = useNowTask(scheduledTasks);
  useBlockStartNotifications(scheduledTasks);
  const [dialogOpen, setDialogOpen] = useState(false);
  // The planner opens on today, every time it is shown; the displayed day is never kept.
  useState(() => displayedDay.reset(Date.now()));

  return (
    <div className={styles.page}>
      <main className={styles.column}>
        <PlannerDndContext>
          <UndoKeys />
          <DayKeys />
          <div className={styles.stack}>
            <DateHeader />
            <TodayNowCard task={nowTask} />
            <div className={styles.card}>
              <TaskList />
            </div>
            <div className={styles.card}>
              <DailySchedule />
            </div>
            <ClearAllDialog open={dialogOpen} onOpenChange={setDialogOpen} onConfirm={clearAllTasks} />
            <RestoreDialog />
          </div>
          <CarriedBlock />
        </PlannerDndContext>
      </main>
    </div>
  );
}
