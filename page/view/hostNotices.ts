import { raiseNotification } from '../store/notifications';

/**
 * What the desktop host did for the user and says so in the page (an export
 * written, a calendar added): an event on the window whose detail is the
 * notification's title and description. In a plain browser none ever comes.
 */
export const HOST_NOTICE_EVENT = 'dayloft-host-notice';

export interface HostNotice {
  title: string;
  description: string;
}

/** The notice an event's detail carries; null for anything else. */
export function readHostNotice(detail: unknown): HostNotice | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const { title, description } = detail as Record<string, unknown>;
  if (typeof title !== 'string' || title === '' || typeof description !== 'string') return null;
  return { title, description };
}

/**
 * Raises each notice the host sends on `target` as a notification, from the
 * page's start (before any view mounts: a notice the host holds until the page
 * is ready must not find nobody listening). Returns the unsubscribe.
 */
export function listenForHostNotices(target: EventTarget, raise: typeof raiseNotification = raiseNotification): () => void {
  const listener = (event: Event) => {
    const notice = readHostNotice((event as CustomEvent).detail);
    if (notice) raise(notice.title, notice.description);
  };
  target.addEventListener(HOST_NOTICE_EVENT, listener);
  return () => target.removeEventListener(HOST_NOTICE_EVENT, listener);
}
