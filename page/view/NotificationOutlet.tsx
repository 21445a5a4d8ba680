import * as Toast from '@radix-ui/react-toast';
import { useEffect, useState } from 'react';
import { getNotificationState, subscribeNotifications } from '../store/notifications';
import type { NotificationState } from '../store/types';
import styles from './NotificationOutlet.module.css';

/** How long a notification stays up, paused while hovered, focused or the window is inactive. */
export const NOTIFICATION_DURATION_MS = 5000;

function CrossGlyph() {
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M18 6 6 18" />
      <path d="m6 6 12 12" />
    </svg>
  );
}

/**
 * Shows the notification queue's one record at the bottom of the window. The
 * description is the body; the title is only the hover text.
 */
export function NotificationOutlet() {
  const [state, setState] = useState<NotificationState>(getNotificationState);

  useEffect(() => {
    const unsubscribe = subscribeNotifications(setState);
    // Catch anything raised between the first render and the registration.
    setState(getNotificationState());
    return unsubscribe;
  }, []);

  return (
    <Toast.Provider
      duration={NOTIFICATION_DURATION_MS}
      swipeDirection="right"
      swipeThreshold={50}
      label="Notification"
    >
      {state.toasts.map((note) => (
        <Toast.Root
          key={note.id}
          open={note.open}
          onOpenChange={note.onOpenChange}
          title={note.title}
          data-variant={note.variant ?? 'default'}
          className={styles.toast}
        >
          <div className={styles.body}>
            <Toast.Description className={styles.description}>{note.description}</Toast.Description>
          </div>
          <Toast.Close className={styles.close} aria-label="Close">
            <CrossGlyph />
          </Toast.Close>
        </Toast.Root>
      ))}
      <Toast.Viewport className={styles.viewport} hotkey={['F8']} label="Notifications ({hotkey})" />
    </Toast.Provider>
  );
}
