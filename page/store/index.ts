export type * from './types';
export {
  raiseNotification,
  dismissNotification,
  subscribeNotifications,
  getNotificationState,
  NOTIFICATION_LIMIT,
  NOTIFICATION_REMOVE_DELAY_MS,
} from './notifications';
export { TaskProvider, useTaskContext, type TaskProviderProps } from './TaskProvider';
export { makeTimeBlock, sortTimeBlocksByStart, timeBlocksOnDay } from './timeBlocks';
export { MemoryStorage } from './memoryStorage';
export type { Clock, StorageLike } from './state';
