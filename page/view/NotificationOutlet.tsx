import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { getNotificationState, notificationQueue } from '../store/notifications';
import { useExternalStore } from '../store/externalStore';
import type { Notification } from '../store/types';
import styles from './NotificationOutlet.module.css';
import { usePresence } from '../theme/presence';
import { CrossIcon } from '../theme/icons';
import { keyOf } from '../theme/keys';

/** How long a notification stays up, paused while hovered, focused or the window is inactive. */
export const NOTIFICATION_DURATION_MS = 5000;
/** A swipe to the right this long or longer closes the notification; a shorter one springs back. */
export const SWIPE_CLOSE_PX = 50;
/** How long the spoken copy of a notification stays in the document. */
const ANNOUNCE_MS = 1000;
const HOTKEY = 'F8';

/**
 * The countdown of one notification: `remaining` is what is left of the
 * 5000 ms when it was last paused; a running stretch is measured from `since`.
 */
function useCountdown(running: boolean, onElapsed: () => void): void {
  const remaining = useRef(NOTIFICATION_DURATION_MS);
  const elapsed = useRef(onElapsed);
  elapsed.current = onElapsed;
  useEffect(() => {
    if (!running) return;
    const since = Date.now();
    const timer = setTimeout(() => {
      remaining.current = 0;
      elapsed.current();
    }, remaining.current);
    return () => {
      clearTimeout(timer);
      remaining.current = Math.max(0, remaining.current - (Date.now() - since));
    };
  }, [running]);
}

/**
 * A copy of the text for screen readers, in a live region that exists a frame
 * before the text is put in (so it is announced) and goes a second later.
 */
function Announcement({ text }: { text: string }) {
  const [phase, setPhase] = useState<'empty' | 'spoken' | 'done'>('empty');
  useEffect(() => {
    const frame = requestAnimationFrame(() => setPhase('spoken'));
    const timer = setTimeout(() => setPhase('done'), ANNOUNCE_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  if (phase === 'done') return null;
  return (
    <div role="status" aria-live="assertive" aria-atomic="true" className={styles.spoken}>
      {phase === 'spoken' ? `Notification ${text}` : ''}
    </div>
  );
}

interface Swipe {
  pointerId: number;
  x: number;
  y: number;
  /** Set once the pointer has moved to the right far enough to count as a swipe. */
  dx: number | null;
}

/** Rightward distance of a pointer move; a move the other way counts as none. */
const rightward = (start: Swipe, event: ReactPointerEvent) => Math.max(0, event.clientX - start.x);

interface ItemProps {
  note: Notification;
  paused: boolean;
  onClosed(focusWasInside: boolean): void;
}

function NotificationItem({ note, paused, onClosed }: ItemProps) {
  const ref = useRef<HTMLLIElement>(null);
  const swipe = useRef<Swipe | null>(null);
  const close = () => {
    onClosed(ref.current?.contains(document.activeElement) ?? false);
    note.onOpenChange(false);
  };
  useCountdown(note.open && !paused, close);

  // Closed records stay in the queue for a while; the item leaves once its
  // closing animation has played.
  const present = usePresence(note.open, ref);
  if (!present) return null;

  // Swipes follow the pointer through a custom property set on the element
  // itself, so a move costs no redraw of the component.
  const onPointerDown = (event: ReactPointerEvent<HTMLLIElement>) => {
    if (event.button !== 0) return;
    swipe.current = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, dx: null };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLLIElement>) => {
    const start = swipe.current;
    if (!start || start.pointerId !== event.pointerId) return;
    const el = event.currentTarget;
    const dx = rightward(start, event);
    const buffer = event.pointerType === 'touch' ? 10 : 2;
    if (start.dx === null) {
      if (dx > buffer) {
        start.dx = dx;
        el.setPointerCapture?.(event.pointerId);
        el.setAttribute('data-swipe', 'start');
      } else if (Math.abs(event.clientX - start.x) > buffer || Math.abs(event.clientY - start.y) > buffer) {
        // Moved the wrong way first: this press is no swipe.
        swipe.current = null;
      }
      return;
    }
    start.dx = dx;
    el.setAttribute('data-swipe', 'move');
    el.style.setProperty('--swipe-move-x', `${dx}px`);
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLLIElement>) => {
    const start = swipe.current;
    swipe.current = null;
    if (!start || start.dx === null) return;
    const el = event.currentTarget;
    if (el.hasPointerCapture?.(event.pointerId)) el.releasePointerCapture(event.pointerId);
    el.style.removeProperty('--swipe-move-x');
    // Where the pointer is released decides: on a quick swipe the engine may
    // hand over the release before the last move has been dispatched.
    const dx = rightward(start, event);
    if (dx >= SWIPE_CLOSE_PX) {
      el.style.setProperty('--swipe-end-x', `${dx}px`);
      el.setAttribute('data-swipe', 'end');
      close();
    } else {
      el.setAttribute('data-swipe', 'cancel');
    }
    // The click that ends a swipe is not a press on the close button.
    el.addEventListener('click', (e) => e.preventDefault(), { once: true, capture: true });
  };

  return (
    <li
      ref={ref}
      tabIndex={0}
      title={note.title}
      data-state={note.open ? 'open' : 'closed'}
      data-variant={note.variant ?? 'default'}
      data-swipe-direction="right"
      className={styles.item}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => {
        swipe.current = null;
      }}
    >
      <div className={styles.body}>
        <div className={styles.description}>{note.description}</div>
      </div>
      <button type="button" className={styles.close} aria-label="Close" onClick={(e) => !e.defaultPrevented && close()}>
        <CrossIcon />
      </button>
    </li>
  );
}

/**
 * Shows the notification queue's one record at the bottom of the window. The
 * description is the body; the title is only the hover text. The countdown
 * holds while the pointer or the focus is in the area or the window is
 * inactive; F8 moves the focus into the area; Escape closes the notification
 * unless something else (an open dialog, an edited field) took the key.
 */
export function NotificationOutlet() {
  const { notifications } = useExternalStore(notificationQueue);
  const area = useRef<HTMLOListElement>(null);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [inactive, setInactive] = useState(false);
  const shown = notifications.some((n) => n.open);

  useEffect(() => {
    const onBlur = () => setInactive(true);
    const onFocus = () => setInactive(false);
    const onKeyDown = (event: KeyboardEvent) => {
      const key = keyOf(event);
      if (key === HOTKEY) {
        area.current?.focus();
      } else if (key === 'Escape' && !event.defaultPrevented) {
        for (const note of getNotificationState().notifications) if (note.open) note.onOpenChange(false);
      }
    };
    window.addEventListener('blur', onBlur);
    window.addEventListener('focus', onFocus);
    document.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('blur', onBlur);
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('keydown', onKeyDown);
    };
  }, []);

  // Focus leaving with the closed notification goes to the area, not to the page's start.
  const onClosed = (focusWasInside: boolean) => {
    if (focusWasInside) area.current?.focus();
  };

  return (
    <div
      role="region"
      aria-label={`Notifications (${HOTKEY})`}
      tabIndex={-1}
      // An empty area must not catch presses meant for what lies under it.
      style={shown ? undefined : { pointerEvents: 'none' }}
    >
      <ol
        ref={area}
        tabIndex={-1}
        className={styles.viewport}
        onPointerMove={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        onFocus={() => setFocused(true)}
        onBlur={(e) => {
          if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocused(false);
        }}
      >
        {notifications.map((note) => (
          <NotificationItem key={note.id} note={note} paused={hovered || focused || inactive} onClosed={onClosed} />
        ))}
      </ol>
      {notifications
        .filter((note) => note.open)
        .map((note) => (
          <Announcement key={note.id} text={note.description} />
        ))}
    </div>
  );
}
