import type { Notification, NotificationState, NotificationVariant } from './types';
import { valueStore, type ExternalStore } from './externalStore';

/** At most this many notifications are held; a new one replaces the shown one. */
export const NOTIFICATION_LIMIT = 1;
/** Time between the closing of a notification and the removal of its record. */
export const NOTIFICATION_REMOVE_DELAY_MS = 5000;

export type NotificationAction =
  | { type: 'ADD_TOAST'; toast: Notification }
  | { type: 'DISMISS_TOAST'; id: string }
  | { type: 'REMOVE_TOAST'; id: string };

/** The queue's transitions, kept free of timers so that they can be tested alone. */
export function notificationReducer(state: NotificationState, action: NotificationAction): NotificationState {
  switch (action.type) {
    case 'ADD_TOAST':
      return { toasts: [action.toast, ...state.toasts].slice(0, NOTIFICATION_LIMIT) };
    case 'DISMISS_TOAST':
      if (!state.toasts.some((t) => t.id === action.id)) return state;
      return { toasts: state.toasts.map((t) => (t.id === action.id ? { ...t, open: false } : t)) };
    case 'REMOVE_TOAST':
      if (!state.toasts.some((t) => t.id === action.id)) return state;
      return { toasts: state.toasts.filter((t) => t.id !== action.id) };
  }
}

type Listener = (state: NotificationState) => void;

// The queue belongs to the page, not to a view: it exists before any outlet is
// mounted and survives an outlet's remounting.
let counter = 0;
let queue = valueStore<NotificationState>({ toasts: [] });
const removalTimers = new Map<string, ReturnType<typeof setTimeout>>();

/** Every action tells the listeners, also one that changed nothing. */
function dispatch(action: NotificationAction): void {
  queue.set(notificationReducer(queue.getSnapshot(), action));
}

function scheduleRemoval(id: string): void {
  if (removalTimers.has(id)) return;
  const timer = setTimeout(() => {
    removalTimers.delete(id);
    dispatch({ type: 'REMOVE_TOAST', id });
  }, NOTIFICATION_REMOVE_DELAY_MS);
  removalTimers.set(id, timer);
}

/** Shows a notification, replacing the one held. Returns its id. */
export function raiseNotification(title: string, description: string, variant?: NotificationVariant): string {
  counter += 1;
  const id = String(counter);
  const toast: Notification = {
    id,
    title,
    description,
    ...(variant === undefined ? {} : { variant }),
    open: true,
    onOpenChange: (open: boolean) => {
      if (!open) dismissNotification(id);
    },
  };
  dispatch({ type: 'ADD_TOAST', toast });
  return id;
}

/** Closes the notification with that id; its record is removed 5000 ms later. */
export function dismissNotification(id: string): void {
  dispatch({ type: 'DISMISS_TOAST', id });
  scheduleRemoval(id);
}

/** Registers a listener told of every new state; returns the unsubscribe. */
export function subscribeNotifications(listener: Listener): () => void {
  return queue.subscribe(listener);
}

export function getNotificationState(): NotificationState {
  return queue.getSnapshot();
}

/** The queue as the outlet reads it. */
export const notificationQueue: ExternalStore<NotificationState> = {
  getSnapshot: getNotificationState,
  subscribe: subscribeNotifications,
};

/**
 * Puts the process-wide queue back to its start: no records, no listeners,
 * no pending removals, and the next id "1". For tests only.
 */
export function resetNotificationQueueForTests(): void {
  for (const timer of removalTimers.values()) clearTimeout(timer);
  removalTimers.clear();
  counter = 0;
  queue = valueStore<NotificationState>({ toasts: [] });
}

/** Number of removal timers still pending. For tests only. */
export function pendingNotificationRemovalsForTests(): number {
  return removalTimers.size;
}
