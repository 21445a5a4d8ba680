// For tests only; the page never imports this module.
import { notificationQueue } from './notifications';

/**
 * Puts the page's notification queue back to its start between tests: no
 * records, no listeners, no removal waiting, and the next id "1".
 */
export function resetNotificationQueue(): void {
  notificationQueue.reset();
}

/** How many records of the page's queue wait for their removal. */
export function notificationsAwaitingRemoval(): number {
  return notificationQueue.awaitingRemoval;
}
