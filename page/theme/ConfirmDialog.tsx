import {
  cloneElement,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactElement,
  type ReactNode,
  type Ref,
} from 'react';
import { createPortal } from 'react-dom';
import { Button } from './Button';
import styles from './ConfirmDialog.module.css';
import { afterAnimation } from './afterAnimation';

export interface ConfirmDialogProps {
  /** The control that toggles the dialog; it must accept a ref and forward props (a button). */
  trigger: ReactElement;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  title: ReactNode;
  description: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel?: ReactNode;
  onConfirm?: () => void;
  onCancel?: () => void;
  /** Extra classes for the content box (width, colours, radius, padding). */
  contentClassName?: string;
  confirmClassName?: string;
  cancelClassName?: string;
}

function join(...classes: (string | undefined)[]): string {
  return classes.filter(Boolean).join(' ');
}

const FOCUSABLE = 'button:not(:disabled), [href], input:not(:disabled), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/** Tab and Shift+Tab wrap around inside `box` instead of leaving it for the browser's own controls. */
function wrapTab(event: ReactKeyboardEvent<HTMLElement>, box: HTMLElement): void {
  if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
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
 * Whether the dialog's box is still to be shown: while open, and after closing
 * until its closing animation has ended.
 */
function usePresence(open: boolean): [present: boolean, exited: () => void] {
  const [gone, setGone] = useState(!open);
  useLayoutEffect(() => {
    if (open) setGone(false);
  }, [open]);
  const exited = useCallback(() => setGone(true), []);
  return [open || !gone, exited];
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

function setRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === 'function') ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

/**
 * A modal confirmation on the platform's own dialog element, so the rest of
 * the page is inert and the box sits in the top layer. Focus starts on the
 * cancel button and Tab wraps inside; Escape cancels; a press outside is
 * ignored; focus returns to the trigger on close. The box stays in the
 * document until its closing animation has played.
 */
export function ConfirmDialog({
  trigger,
  open: openProp,
  onOpenChange,
  title,
  description,
  confirmLabel,
  cancelLabel = 'Cancel',
  onConfirm,
  onCancel,
  contentClassName,
  confirmClassName,
  cancelClassName,
}: ConfirmDialogProps) {
  const [openInside, setOpenInside] = useState(false);
  const open = openProp ?? openInside;
  const [present, exited] = usePresence(open);
  const triggerRef = useRef<HTMLElement | null>(null);
  const boxRef = useRef<HTMLDialogElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const id = useId();
  const titleId = `${id}-title`;
  const descriptionId = `${id}-description`;
  const state = open ? 'open' : 'closed';

  const setOpen = (next: boolean) => {
    if (openProp === undefined) setOpenInside(next);
    onOpenChange?.(next);
  };
  const latestSetOpen = useRef(setOpen);
  latestSetOpen.current = setOpen;
  // Whether the last opening or closing came from a pointer. The focus moved
  // by the dialog then shows no keyboard ring: WebKit would otherwise draw it
  // on the trigger after a click on Cancel.
  const byPointer = useRef(false);
  const moveFocus = (el: HTMLElement | null) => {
    if (!el) return;
    el.focus({ focusVisible: !byPointer.current } as FocusOptions);
    // WebKit ignores that option; the theme draws no ring where this is set.
    if (byPointer.current) {
      el.setAttribute('data-pointer-focus', '');
      el.addEventListener('blur', () => el.removeAttribute('data-pointer-focus'), { once: true });
    }
  };

  // Shown as a modal as soon as the box is in the document, the page held
  // still behind it; focus goes to Cancel, the least harmful choice, and back
  // to the trigger when the box leaves.
  useLayoutEffect(() => {
    if (!present) return;
    const box = boxRef.current!;
    const unlock = lockPageScroll();
    if (!box.open) box.showModal();
    moveFocus(cancelRef.current);
    return () => {
      if (box.open) box.close();
      unlock();
      moveFocus(triggerRef.current);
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
      latestSetOpen.current(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCancelRequest(event);
    };
    document.addEventListener('keydown', onKeyDown, true);
    box.addEventListener('cancel', onCancelRequest);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      box.removeEventListener('cancel', onCancelRequest);
    };
  }, [open]);

  useLayoutEffect(() => {
    if (open || !present) return;
    return afterAnimation(boxRef.current!, exited);
  }, [open, present, exited]);

  const triggerProps = trigger.props as { onClick?: (event: ReactMouseEvent<HTMLElement>) => void };
  const ownTriggerRef = (trigger as unknown as { ref?: Ref<HTMLElement> }).ref;
  const control = cloneElement(trigger as ReactElement<Record<string, unknown>>, {
    ref: (el: HTMLElement | null) => {
      triggerRef.current = el;
      setRef(ownTriggerRef, el);
    },
    'aria-haspopup': 'dialog',
    'aria-expanded': open,
    'aria-controls': present ? id : undefined,
    'data-state': state,
    onClick: (event: ReactMouseEvent<HTMLElement>) => {
      triggerProps.onClick?.(event);
      // A click from Enter or Space has no click count.
      byPointer.current = event.detail > 0;
      if (!event.defaultPrevented) setOpen(!open);
    },
  });

  // Either footer button runs its action and closes; focus returns to the
  // trigger with a ring only when the button was pressed from the keyboard.
  const closeWith = (event: ReactMouseEvent<HTMLElement>, action?: () => void) => {
    byPointer.current = event.detail > 0;
    action?.();
    setOpen(false);
  };

  return (
    <>
      {control}
      {present &&
        createPortal(
          <>
            <div className={styles.overlay} data-state={state} aria-hidden="true" />
            <dialog
              ref={boxRef}
              id={id}
              role="alertdialog"
              aria-modal="true"
              aria-labelledby={titleId}
              aria-describedby={descriptionId}
              data-state={state}
              className={join(styles.content, contentClassName)}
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
                <Button
                  ref={cancelRef}
                  kind="outline"
                  className={join(styles.cancel, cancelClassName)}
                  onClick={(event) => closeWith(event, onCancel)}
                >
                  {cancelLabel}
                </Button>
                <Button
                  className={confirmClassName}
                  onClick={(event) => closeWith(event, onConfirm)}
                >
                  {confirmLabel}
                </Button>
              </div>
            </dialog>
          </>,
          document.body,
        )}
    </>
  );
}
