// Records shared by the store and the views.

/** An instant: epoch milliseconds, or a Date whose epoch milliseconds are used. */
export type Instant = number | Date;

export interface Task {
  id: string;
  content: string;
  createdAtMs: number;
  isGoal?: boolean;
  completed?: boolean;
}

/** The copy of a task that a time block carries. */
export interface ScheduledTaskCopy extends Task {
  duration: number;
  instanceId: string;
}

export interface TimeBlock {
  startTimeMs: number;
  endTimeMs: number;
  instanceId: string;
  task: ScheduledTaskCopy;
  startTime: Date;
  endTime: Date;
}

export interface TaskContextValue {
  brainDumpTasks: readonly Task[];
  goalTasks: readonly Task[];
  scheduledTasks: readonly TimeBlock[];
  addBrainDumpTask(content: string): void;
  addGoalTask(content: string): void;
  removeTask(taskId: string): void;
  scheduleTask(taskId: string, start: Instant, end: Instant, duration?: number): void;
  moveScheduledTask(instanceId: string, newStart: Instant): void;
  unscheduleTask(instanceId: string): void;
  expandTaskDuration(instanceId: string, newEnd: Instant): void;
  getTaskById(taskId: string): Task | undefined;
  convertBrainDumpToGoal(taskId: string): void;
  toggleGoalCompletion(taskId: string): void;
  toggleBrainDumpCompletion(taskId: string): void;
  clearAllTasks(): void;
  updateTask(taskId: string, content: string): void;
  reorderBrainDumpTasks(activeId: string, overId: string): void;
  /** Replaces the three lists with a plan read from a file (of `day`), in one step that undo takes back. */
  restorePlan(lists: { brainDumpTasks: readonly Task[]; goalTasks: readonly Task[]; scheduledTasks: readonly TimeBlock[] }, day: string): void;
  /**
   * Takes back the latest change, if any. Returns the days on which it added,
   * moved or took away a block, so that the view can bring them into sight.
   */
  undo(): Date[];
  /** Makes the latest undone change again, if any; returns the days as `undo` does. */
  redo(): Date[];
}

export type NotificationVariant = 'default' | 'destructive';

export interface Notification {
  id: string;
  title: string;
  description: string;
  variant?: NotificationVariant;
  open: boolean;
  /** Called by the outlet when the notification opens or closes. */
  onOpenChange: (open: boolean) => void;
}

export interface NotificationState {
  notifications: Notification[];
}
