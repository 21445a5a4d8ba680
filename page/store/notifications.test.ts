import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  dismissNotification,
  getNotificationState,
  notificationReducer,
  pendingNotificationRemovalsForTests,
  raiseNotification,
  resetNotificationQueueForTests,
  subscribeNotifications,
} from './notifications';
import type { Notification, NotificationState } from './types';

beforeEach(() => {
  vi.useFakeTimers();
  resetNotificationQueueForTests();
});
afterEach(() => {
  resetNotificationQueueForTests();
  vi.useRealTimers();
});

const ids = () => getNotificationState().toasts.map((t) => t.id);

describe('notification queue', () => {
  it('numbers notifications from "1" and holds the raised fields', () => {
    raiseNotification('Task moved', 'Task has been moved to the new time slot');
    expect(getNotificationState().toasts).toEqual([
      expect.objectContaining({ id: '1', title: 'Task moved', description: 'Task has been moved to the new time slot', open: true }),
    ]);
    expect(getNotificationState().toasts[0]).not.toHaveProperty('variant');
    raiseNotification('Goal limit reached', 'x', 'destructive');
    expect(getNotificationState().toasts).toEqual([expect.objectContaining({ id: '2', variant: 'destructive' })]);
  });

  it('holds only the newest of two raised in quick succession', () => {
    raiseNotification('A', 'a');
    raiseNotification('B', 'b');
    expect(getNotificationState().toasts.map((t) => t.title)).toEqual(['B']);
  });

  it('closes on dismissal and removes the record 5000 ms later, with one timer for repeated dismissals', () => {
    const id = raiseNotification('A', 'a');
    dismissNotification(id);
    expect(getNotificationState().toasts[0].open).toBe(false);
    vi.advanceTimersByTime(3000);
    dismissNotification(id);
    expect(pendingNotificationRemovalsForTests()).toBe(1);
    vi.advanceTimersByTime(1999);
    expect(ids()).toEqual([id]);
    vi.advanceTimersByTime(1);
    expect(ids()).toEqual([]);
    expect(pendingNotificationRemovalsForTests()).toBe(0);
  });

  it('dismisses through the record\'s open-change handler only when it closes', () => {
    raiseNotification('A', 'a');
    const [toast] = getNotificationState().toasts;
    toast.onOpenChange(true);
    expect(getNotificationState().toasts[0].open).toBe(true);
    toast.onOpenChange(false);
    expect(getNotificationState().toasts[0].open).toBe(false);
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
    expect(getNotificationState().toasts[0].open).toBe(true);
    // The timer still reports the (unchanged) state, as every action does.
    expect(listener).toHaveBeenCalledTimes(1);
    expect(listener.mock.calls[0][0]).toBe(getNotificationState());
  });

  it('dismissing an unknown id changes nothing but its removal timer still runs out', () => {
    raiseNotification('A', 'a');
    const before = getNotificationState();
    dismissNotification('99');
    expect(getNotificationState()).toBe(before);
    expect(pendingNotificationRemovalsForTests()).toBe(1);
    vi.advanceTimersByTime(5000);
    expect(pendingNotificationRemovalsForTests()).toBe(0);
    expect(getNotificationState()).toBe(before);
  });

  it('tells every listener, in registration order, of every new state until it unsubscribes', () => {
    const seen: string[] = [];
    const states: NotificationState[] = [];
    const unsubA = subscribeNotifications((s) => {
      seen.push('a');
      states.push(s);
    });
    subscribeNotifications(() => seen.push('b'));
    const id = raiseNotification('A', 'a');
    dismissNotification(id);
    unsubA();
    unsubA();
    vi.advanceTimersByTime(5000);
    expect(seen).toEqual(['a', 'b', 'a', 'b', 'b']);
    expect(states.map((s) => s.toasts.map((t) => [t.id, t.open]))).toEqual([[['1', true]], [['1', false]]]);
  });

  it('reset empties the queue, cancels removals and starts the ids again at "1"', () => {
    const id = raiseNotification('A', 'a');
    dismissNotification(id);
    resetNotificationQueueForTests();
    expect(getNotificationState().toasts).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(raiseNotification('B', 'b')).toBe('1');
  });
});

describe('notificationReducer', () => {
  const toast = (id: string, open = true): Notification => ({ id, title: id, description: id, open, onOpenChange: () => {} });
  const s = (...toasts: Notification[]): NotificationState => ({ toasts });
  it.each([
    ['ADD puts the new record first and cuts to one', s(toast('1')), { type: 'ADD_TOAST', toast: toast('2') }, [['2', true]]],
    ['DISMISS closes the matching record', s(toast('1')), { type: 'DISMISS_TOAST', id: '1' }, [['1', false]]],
    ['DISMISS of another id keeps the record open', s(toast('1')), { type: 'DISMISS_TOAST', id: '2' }, [['1', true]]],
    ['REMOVE drops the matching record', s(toast('1', false)), { type: 'REMOVE_TOAST', id: '1' }, []],
    ['REMOVE of another id keeps the record', s(toast('1')), { type: 'REMOVE_TOAST', id: '2' }, [['1', true]]],
  ] as const)('%s', (_name, state, action, expected) => {
    const next = notificationReducer(state, action as Parameters<typeof notificationReducer>[1]);
    expect(next.toasts.map((t) => [t.id, t.open])).toEqual(expected);
  });
});
