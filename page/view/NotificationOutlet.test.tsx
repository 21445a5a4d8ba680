import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { getNotificationState, notificationQueue, raiseNotification } from '../store/notifications';
import { resetNotificationQueue } from '../store/testSupport';
import { NOTIFICATION_DURATION_MS, NotificationOutlet } from './NotificationOutlet';

beforeEach(() => {
  resetNotificationQueue();
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetNotificationQueue();
});

const items = () => screen.queryAllByRole('listitem');
const region = () => screen.getByRole('region', { name: 'Notifications (F8)' });

function raise(title: string, description: string, variant?: 'default' | 'destructive') {
  act(() => {
    raiseNotification(title, description, variant);
  });
}

describe('NotificationOutlet', () => {
  it('labels its area "Notifications (F8)" and lets F8 move focus into it', () => {
    render(<NotificationOutlet />);
    raise('Task added', 'Task added successfully');
    fireEvent.keyDown(document, { key: 'F8', code: 'F8' });
    expect(region().contains(document.activeElement)).toBe(true);
  });

  it('draws the description in the body and the title only as hover text', () => {
    render(<NotificationOutlet />);
    raise('Task scheduled', 'Task scheduled successfully');
    const [item] = items();
    expect(item.getAttribute('title')).toBe('Task scheduled');
    expect(item.textContent).toBe('Task scheduled successfully');
  });

  it('shows a notification raised before it was mounted', () => {
    raiseNotification('Early', 'Raised before the outlet');
    render(<NotificationOutlet />);
    expect(items().map((t) => t.textContent)).toEqual(['Raised before the outlet']);
  });

  it('shows only the newest of two notifications', () => {
    render(<NotificationOutlet />);
    raise('First', 'first body');
    raise('Second', 'second body');
    expect(items().map((t) => t.textContent)).toEqual(['second body']);
  });

  it.each([
    [undefined, 'default'],
    ['default' as const, 'default'],
    ['destructive' as const, 'destructive'],
  ])('variant %s is drawn as %s', (variant, drawn) => {
    render(<NotificationOutlet />);
    raise('Goal limit', 'body', variant);
    expect(items()[0].getAttribute('data-variant')).toBe(drawn);
  });

  it('closes after 5 s, dismissing its record, which the queue drops 5 s later', () => {
    render(<NotificationOutlet />);
    raise('Task added', 'body');
    act(() => vi.advanceTimersByTime(NOTIFICATION_DURATION_MS - 1));
    expect(getNotificationState().notifications[0].open).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(getNotificationState().notifications[0].open).toBe(false);
    act(() => vi.advanceTimersByTime(5000));
    expect(getNotificationState().notifications).toEqual([]);
    expect(items()).toEqual([]);
  });

  it.each([
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
    ['Escape', () => fireEvent.keyDown(items()[0], { key: 'Escape' })],
  ])('closes on %s', (_case, close) => {
    render(<NotificationOutlet />);
    raise('Task added', 'body');
    act(close);
    expect(getNotificationState().notifications[0].open).toBe(false);
  });

  it('pauses the countdown while the window is inactive and resumes with the time left', () => {
    render(<NotificationOutlet />);
    raise('Task added', 'body');
    act(() => vi.advanceTimersByTime(2000));
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    act(() => vi.advanceTimersByTime(60_000));
    expect(getNotificationState().notifications[0].open).toBe(true);
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    act(() => vi.advanceTimersByTime(2999));
    expect(getNotificationState().notifications[0].open).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(getNotificationState().notifications[0].open).toBe(false);
  });

  it('holds one subscription to the queue while mounted and gives it back when unmounted', () => {
    let live = 0;
    const subscribe = notificationQueue.subscribe;
    vi.spyOn(notificationQueue, 'subscribe').mockImplementation((listener) => {
      const unsubscribe = subscribe(listener);
      live += 1;
      return () => {
        live -= 1;
        unsubscribe();
      };
    });
    const { unmount } = render(<NotificationOutlet />);
    expect(live).toBe(1);
    unmount();
    expect(live).toBe(0);
    // A later outlet still reads what was raised while none was mounted.
    raise('After', 'unmount');
    render(<NotificationOutlet />);
    expect(items().map((t) => t.textContent)).toEqual(['unmount']);
  });
});

describe('a swipe on a notification', () => {
  // The release's own position decides, since an engine may deliver a quick
  // release before the last move that led to it.
  it.each([
    ['moved 60 px and released there', [20, 60], 60, 'end'],
    ['moved 40 px, released 60 px along', [20, 40], 60, 'end'],
    ['moved 60 px, released back at 40 px', [20, 60], 40, 'cancel'],
  ])('%s', (_case, moves, release, swipeState) => {
    render(<NotificationOutlet />);
    raise('Task added', 'Task added successfully');
    const [item] = items();
    const at = (dx: number) => ({ pointerId: 1, button: 0, clientX: 100 + dx, clientY: 10 });
    fireEvent.pointerDown(item, at(0));
    for (const dx of moves) fireEvent.pointerMove(item, at(dx));
    fireEvent.pointerUp(item, at(release));
    expect(item.getAttribute('data-swipe')).toBe(swipeState);
  });
});
