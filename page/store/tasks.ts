import type { Task } from './types';

/**
 * Whether a task counts as done. Only the boolean true does: stored data may
 * hold other values (the text "false", 1, null), and reading any of them as
 * done would let the day's rollover delete the task and its blocks for good.
 * Such values are left as stored.
 */
export function isCompleted(task: Pick<Task, 'completed'>): boolean {
  return task.completed === true;
}
