import type { Notification, NotificationState, NotificationVariant } from './types';
import { valueStore, type ExternalStore } from './externalStore';

/** At most this many notifications are held; a new one replaces the shown one. */
export const NOTIFICATION_LIMIT = 1;
/** Time between the closing of a notification and the removal of its record. */
export const NOTIFICATION_REMOVE_DELAY_MS = 5000;

export type NotificationAction =
  | { type: 'add'; notification: Notification }
  | { type: 'dismiss'; id: string }
  | { type: 'remove'; id: string };

/** The queue's transitions, kept free of timers so that they can be tested alone. */
export function notificationReducer(state: NotificationState, action: NotificationAction): NotificationState {
  switch (action.type) {
    case 'add':
      return { notifications: [action.notification, ...state.notifications].slice(0, NOTIFICATION_LIMIT) };
    case 'dismiss':
      if (!state.notifications.some((n) => n.id === action.id)) return state;
      return { notifications: state.notifications.map((n) => (n.id === action.id ? { ...n, open: false } : n)) };
    case 'remove':
      if (!state.notifications.some((n) => n.id === action.id)) return state;
      return { notifications: state.notifications.filter((n) => n.id !== action.id) };
  }
}

export interface NotificationQueue extends ExternalStore<NotificationState> {
  /** Shows a notification, replacing the one held. Returns its id. */
  raise(title: string, description: string, variant?: NotificationVariant): string;
  /** Closes the notification with that id; its record is removed 5000 ms later. */
  dismiss(id: string): void;
  /** How many records wait for their removal. */
  readonly awaitingRemoval: number;
  /** Back to the start: no records, no listeners, no removal waiting, and the next id "1". */
  reset(): void;
}

/**
 * The notifications raised and not yet removed, read by the outlet. Closed
 * records stay for a while so that the outlet can play their closing. Every
 * action tells the listeners, also one that changed nothing.
 */
export function createNotificationQueue(): NotificationQueue {
  let lastId = 0;
  let current = valueStore<NotificationState>({ notifications: [] });
  const removalTimers = new Map<string, ReturnType<typeof setTimeout>>();
  const dispatch = (action: NotificationAction) => current.set(notificationReducer(current.getSnapshot(), action));
  const queue: NotificationQueue = {
    getSnapshot: () => current.getSnapshot(),
    subscribe: (listener) => current.subscribe(listener),
    raise(title, description, variant) {
      lastId += 1;
      const id = String(lastId);
      const notification: Notification = {
        id,
        title,
        description,
        ...(variant === undefined ? {} : { variant }),
        open: true,
        onOpenChange: (open: boolean) => {
          if (!open) queue.dismiss(id);
        },
      };
      dispatch({ type: 'add', notification });
      return id;
    },
    dismiss(id) {
      dispatch({ type: 'dismiss', id });
      if (removalTimers.has(id)) return;
      const timer = setTimeout(() => {
        removalTimers.delete(id);
        dispatch({ type: 'remove', id });
      }, NOTIFICATION_REMOVE_DELAY_MS);
      removalTimers.set(id, timer);
    },
    get awaitingRemoval() {
      return removalTimers.size;
    },
    reset() {
      for (const timer of removalTimers.values()) clearTimeout(timer);
      removalTimers.clear();
      lastId = 0;
      current = valueStore<NotificationState>({ notifications: [] });
    },
  };
  return queue;
}

// The queue belongs to the page, not to a view: it exists before any outlet is
// mounted and survives an outlet's remounting.
export const notificationQueue = createNotificationQueue();

/** Shows a notification on the page's queue, replacing the one held. Returns its id. */
export function raiseNotification(title: string, description: string, variant?: NotificationVariant): string {
  return notificationQueue.raise(title, description, variant);
}

/** Closes the notification with that id on the page's queue. */
export function dismissNotification(id: string): void {
  notificationQueue.dismiss(id);
}

/** Registers a listener told of every new state of the page's queue; returns the unsubscribe. */
export function subscribeNotifications(listener: (state: NotificationState) => void): () => void {
  return notificationQueue.subscribe(listener);
}

export function getNotificationState(): NotificationState {
  return notificationQueue.getSnapshot();
}
