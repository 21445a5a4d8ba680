import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  dismissNotification,
  getNotificationState,
  notificationReducer,
  raiseNotification,
  subscribeNotifications,
} from './notifications';
import { notificationsAwaitingRemoval, resetNotificationQueue } from './testSupport';
import type { Notification, NotificationState } from './types';

beforeEach(() => {
  vi.useFakeTimers();
  resetNotificationQueue();
});
afterEach(() => {
  resetNotificationQueue();
  vi.useRealTimers();
});

const ids = () => getNotificationState().notifications.map((n) => n.id);

describe('notification queue', () => {
  it('numbers notifications from "1" and holds the raised fields', () => {
    raiseNotification('Task moved', 'Task has been moved to the new time slot');
    expect(getNotificationState().notifications).toEqual([
      expect.objectContaining({ id: '1', title: 'Task moved', description: 'Task has been moved to the new time slot', open: true }),
    ]);
    expect(getNotificationState().notifications[0]).not.toHaveProperty('variant');
    raiseNotification('Goal limit reached', 'x', 'destructive');
    expect(getNotificationState().notifications).toEqual([expect.objectContaining({ id: '2', variant: 'destructive' })]);
  });

  it('holds only the newest of two raised in quick succession', () => {
    raiseNotification('A', 'a');
    raiseNotification('B', 'b');
    expect(getNotificationState().notifications.map((n) => n.title)).toEqual(['B']);
  });

  it('closes on dismissal and removes the record 5000 ms later, with one timer for repeated dismissals', () => {
    const id = raiseNotification('A', 'a');
    dismissNotification(id);
    expect(getNotificationState().notifications[0].open).toBe(false);
    vi.advanceTimersByTime(3000);
    dismissNotification(id);
    expect(notificationsAwaitingRemoval()).toBe(1);
    vi.advanceTimersByTime(1999);
    expect(ids()).toEqual([id]);
    vi.advanceTimersByTime(1);
    expect(ids()).toEqual([]);
    expect(notificationsAwaitingRemoval()).toBe(0);
  });

  it('dismisses through the record\'s open-change handler only when it closes', () => {
    raiseNotification('A', 'a');
    const [notification] = getNotificationState().notifications;
    notification.onOpenChange(true);
    expect(getNotificationState().notifications[0].open).toBe(true);
    notification.onOpenChange(false);
    expect(getNotificationState().notifications[0].open).toBe(false);
    vi.advanceTimersByTime(5000);
    expect(ids()).toEqual([]);
  });

  it('drops a closed record at once when a new one is raised; its timer later changes nothing', () => {
    const first = raiseNotification('A', 'a');
    dismissNotification(first);
    const second = raiseNotification('B', 'b');
    expect(ids()).toEqual([second]);
    const listener = vi.fn();
    subscribeNotifications(listener);
    vi.advanceTimersByTime(5000);
    expect(ids()).toEqual([second]);
    expect(getNotificationState().notifications[0].open).toBe(true);
    // The timer still reports the (unchanged) state, as every action does.
    expect(listener).toHaveBeenCalledTimes(1);
    expect(listener.mock.calls[0][0]).toBe(getNotificationState());
  });

  it('dismissing an unknown id changes nothing but its removal timer still runs out', () => {
    raiseNotification('A', 'a');
    const before = getNotificationState();
    dismissNotification('99');
    expect(getNotificationState()).toBe(before);
    expect(notificationsAwaitingRemoval()).toBe(1);
    vi.advanceTimersByTime(5000);
    expect(notificationsAwaitingRemoval()).toBe(0);
    expect(getNotificationState()).toBe(before);
  });

  it('reset empties the queue, cancels removals and starts the ids again at "1"', () => {
    const id = raiseNotification('A', 'a');
    dismissNotification(id);
    resetNotificationQueue();
    expect(getNotificationState().notifications).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(raiseNotification('B', 'b')).toBe('1');
  });
});

describe('notificationReducer', () => {
  const note = (id: string, open = true): Notification => ({ id, title: id, description: id, open, onOpenChange: () => {} });
  const s = (...notifications: Notification[]): NotificationState => ({ notifications });
  it.each([
    ['add puts the new record first and cuts to one', s(note('1')), { type: 'add', notification: note('2') }, [['2', true]]],
    ['dismiss closes the matching record', s(note('1')), { type: 'dismiss', id: '1' }, [['1', false]]],
    ['dismiss of another id keeps the record open', s(note('1')), { type: 'dismiss', id: '2' }, [['1', true]]],
    ['remove drops the matching record', s(note('1', false)), { type: 'remove', id: '1' }, []],
    ['remove of another id keeps the record', s(note('1')), { type: 'remove', id: '2' }, [['1', true]]],
  ] as const)('%s', (_name, state, action, expected) => {
    const next = notificationReducer(state, action as Parameters<typeof notificationReducer>[1]);
    expect(next.notifications.map((n) => [n.id, n.open])).toEqual(expected);
  });
});
