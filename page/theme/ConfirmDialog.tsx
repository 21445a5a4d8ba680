import {
  useEffect,
  useLayoutEffect,
  useRef,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import { Button } from './Button';
import styles from './ConfirmDialog.module.css';
import { classNames } from './classNames';
import { usePresence } from './presence';
import { keyOf } from './keys';
import { moveFocus } from './focus';

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The dialog element's id, for the opening control's aria-controls. */
  id: string;
  title: ReactNode;
  description: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel?: ReactNode;
  onConfirm(): void;
  /** Extra classes for the content box (width, colours, radius, padding). */
  contentClassName?: string;
  confirmClassName?: string;
  cancelClassName?: string;
}

const FOCUSABLE = 'button:not(:disabled), [href], input:not(:disabled), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/** Tab and Shift+Tab wrap around inside `box`: a modal dialog would otherwise hand the focus to the browser's own controls. */
function wrapTab(event: ReactKeyboardEvent<HTMLElement>, box: HTMLElement): void {
  // WebKitGTK reports Shift+Tab as key "Unidentified" with code "Tab".
  if (keyOf(event) !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
  const stops = Array.from(box.querySelectorAll<HTMLElement>(FOCUSABLE));
  if (stops.length === 0) return;
  const first = stops[0];
  const last = stops[stops.length - 1];
  const at = document.activeElement;
  if (event.shiftKey && (at === first || at === box)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && at === last) {
    event.preventDefault();
    first.focus();
  }
}

/**
 * Keeps the page behind a modal from scrolling. The scroll bar's width is
 * given to the body as padding while it is gone, so nothing shifts sideways.
 */
function lockPageScroll(): () => void {
  const body = document.body;
  const gap = window.innerWidth - document.documentElement.clientWidth;
  const saved = { overflow: body.style.overflow, paddingRight: body.style.paddingRight };
  body.style.overflow = 'hidden';
  if (gap > 0) body.style.paddingRight = `${gap}px`;
  return () => {
    body.style.overflow = saved.overflow;
    body.style.paddingRight = saved.paddingRight;
  };
}

/**
 * A modal confirmation on the platform's own dialog element, so the rest of
 * the page is inert and the box and its dimmed backdrop sit in the top layer.
 * Focus starts on Cancel and Tab wraps inside; Escape cancels; a press
 * outside is ignored; the element that had the focus when it opened gets it
 * back on close. The box stays in the document until its closing animation
 * has played.
 */
export function ConfirmDialog({
  open,
  onOpenChange,
  id,
  title,
  description,
  confirmLabel,
  cancelLabel = 'Cancel',
  onConfirm,
  contentClassName,
  confirmClassName,
  cancelClassName,
}: ConfirmDialogProps) {
  const boxRef = useRef<HTMLDialogElement>(null);
  const present = usePresence(open, boxRef);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const titleId = `${id}-title`;
  const descriptionId = `${id}-description`;
  const state = open ? 'open' : 'closed';
  const latestOnOpenChange = useRef(onOpenChange);
  latestOnOpenChange.current = onOpenChange;

  // Whether the last opening or closing came from a pointer. The focus moved
  // by the dialog then shows no keyboard ring: WebKit would otherwise draw it
  // on the opener after a click on Cancel.
  const byPointer = useRef(false);

  // Shown as a modal as soon as the box is in the document, the page held
  // still behind it; focus goes to Cancel, the least harmful choice, and back
  // to the element that had it when the box leaves.
  useLayoutEffect(() => {
    if (!present) return;
    const box = boxRef.current!;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    // An opener without the keyboard ring was pressed with a pointer.
    byPointer.current = !opener?.matches(':focus-visible');
    const unlock = lockPageScroll();
    if (!box.open) box.showModal();
    moveFocus(cancelRef.current, byPointer.current);
    return () => {
      if (box.open) box.close();
      unlock();
      moveFocus(opener, byPointer.current);
    };
  }, [present]);

  // Escape is taken before anything else on the page sees it, so a notification
  // under the dialog stays. The element's own cancel request is turned into the
  // same closing, with its animation, instead of an abrupt close.
  useEffect(() => {
    if (!open) return;
    const box = boxRef.current!;
    const onCancelRequest = (event: Event) => {
      event.preventDefault();
      byPointer.current = false;
      latestOnOpenChange.current(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (keyOf(event) === 'Escape') onCancelRequest(event);
    };
    document.addEventListener('keydown', onKeyDown, true);
    box.addEventListener('cancel', onCancelRequest);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      box.removeEventListener('cancel', onCancelRequest);
    };
  }, [open]);

  // Either footer button runs its action and closes; focus returns to the
  // opener with a ring only when the button was pressed from the keyboard
  // (a click from Enter or Space has no click count).
  const closeWith = (event: ReactMouseEvent<HTMLElement>, action?: () => void) => {
    byPointer.current = event.detail > 0;
    action?.();
    onOpenChange(false);
  };

  if (!present) return null;
  return (
    <dialog
      ref={boxRef}
      id={id}
      role="alertdialog"
      aria-modal="true"
      aria-labelledby={titleId}
      aria-describedby={descriptionId}
      data-state={state}
      className={classNames(styles.content, contentClassName)}
      onKeyDown={(event) => wrapTab(event, event.currentTarget)}
    >
      <div className={styles.header}>
        <h2 id={titleId} className={styles.title}>
          {title}
        </h2>
        <p id={descriptionId} className={styles.description}>
          {description}
        </p>
      </div>
      <div className={styles.footer}>
        <Button ref={cancelRef} kind="outline" className={classNames(styles.cancel, cancelClassName)} onClick={(event) => closeWith(event)}>
          {cancelLabel}
        </Button>
        <Button className={confirmClassName} onClick={(event) => closeWith(event, onConfirm)}>
          {confirmLabel}
        </Button>
      </div>
    </dialog>
  );
}
