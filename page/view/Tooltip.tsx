import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as ViewKeyboardEvent,
  type PointerEvent as ViewPointerEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { createPortal } from 'react-dom';
import { dragSession } from './dnd/dragSession';
import { keyOf } from '../theme/keys';
import styles from './Tooltip.module.css';

// A tooltip in the page's own look, for what an element cannot show on itself
// (a meeting too narrow for its title). The desktop's own tooltip (`title`)
// comes late, in the system's light look, never on keyboard focus, and not at
// all in the app's window on some desktops.
//
// It opens after the pointer rests on the element for HOVER_DELAY_MS, and at
// once when the element takes the focus; it closes when the pointer leaves
// and the focus goes, on Escape (until the pointer or the focus comes again),
// and when a drag starts: a drag passing over the element opens nothing.

export const HOVER_DELAY_MS = 400;

/** Space kept between the tooltip and its element, and from the window's edges. */
const GAP = 6;
const EDGE = 4;

export interface TooltipTrigger<T extends HTMLElement> {
  open: boolean;
  ref: RefObject<T | null>;
  /** Spread onto the element. */
  props: {
    onPointerEnter(event: ViewPointerEvent<T>): void;
    onPointerLeave(): void;
    onFocus(): void;
    onBlur(): void;
    onKeyDown(event: ViewKeyboardEvent<T>): void;
  };
}

export function useTooltip<T extends HTMLElement>(): TooltipTrigger<T> {
  const ref = useRef<T>(null);
  const [hover, setHover] = useState(false);
  const [focus, setFocus] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  const stopTimer = () => {
    if (timer.current !== undefined) window.clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => stopTimer, []);
  const open = (hover || focus) && !dismissed;

  // Escape anywhere, and a drag that starts, close it while it is open.
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (keyOf(event) === 'Escape') setDismissed(true);
    };
    const onDrag = () => {
      if (dragSession.running()) setDismissed(true);
    };
    document.addEventListener('keydown', onKey, true);
    const unsubscribe = dragSession.subscribe(onDrag);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      unsubscribe();
    };
  }, [open]);

  const onPointerEnter = useCallback((event: ViewPointerEvent<T>) => {
    if (event.pointerType === 'touch' || dragSession.running()) return;
    stopTimer();
    timer.current = window.setTimeout(() => {
      timer.current = undefined;
      if (!dragSession.running()) setHover(true);
    }, HOVER_DELAY_MS);
  }, []);
  const onPointerLeave = useCallback(() => {
    stopTimer();
    setHover(false);
    setDismissed(false);
  }, []);
  const onFocus = useCallback(() => {
    setFocus(true);
    setDismissed(false);
  }, []);
  const onBlur = useCallback(() => setFocus(false), []);
  const onKeyDown = useCallback((event: ViewKeyboardEvent<T>) => {
    if (keyOf(event) === 'Escape') setDismissed(true);
  }, []);
  return { open, ref, props: { onPointerEnter, onPointerLeave, onFocus, onBlur, onKeyDown } };
}

interface Place {
  left: number;
  top: number;
}

/**
 * Where the tooltip goes in the window: beside its element on the side with
 * room (left first: the schedule's narrow things stand on the right), its top
 * at the element's, inside the window; under the element when neither side
 * has room.
 */
export function placeTooltip(anchor: DOMRectReadOnly, tip: { width: number; height: number }, view: { width: number; height: number }): Place {
  let left: number;
  let top = anchor.top;
  if (anchor.left - GAP - tip.width >= EDGE) {
    left = anchor.left - GAP - tip.width;
  } else if (anchor.right + GAP + tip.width <= view.width - EDGE) {
    left = anchor.right + GAP;
  } else {
    left = anchor.right - tip.width;
    top = anchor.bottom + GAP;
  }
  left = Math.max(EDGE, Math.min(left, view.width - EDGE - tip.width));
  top = Math.max(EDGE, Math.min(top, view.height - EDGE - tip.height));
  return { left, top };
}

export interface TooltipProps {
  anchor: RefObject<HTMLElement | null>;
  children: ReactNode;
  testId?: string;
}

/**
 * The tooltip of `anchor`, drawn over the page while it is shown. What it
 * says is the anchor's to give to assistive technology (its name), so it is
 * hidden from it here and not read twice.
 */
export function Tooltip({ anchor, children, testId }: TooltipProps) {
  const tip = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<Place | null>(null);
  useLayoutEffect(() => {
    const follow = () => {
      const a = anchor.current;
      const t = tip.current;
      if (!a || !t) return;
      setPlace(
        placeTooltip(a.getBoundingClientRect(), { width: t.offsetWidth, height: t.offsetHeight }, { width: window.innerWidth, height: window.innerHeight }),
      );
    };
    follow();
    // Its element moves with the page; the tooltip is placed in the window.
    window.addEventListener('scroll', follow, { passive: true });
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow);
      window.removeEventListener('resize', follow);
    };
  }, [anchor]);
  return createPortal(
    <div
      ref={tip}
      className={styles.tooltip}
      style={place ? { left: place.left, top: place.top } : { visibility: 'hidden' }}
      aria-hidden="true"
      data-testid={testId}
    >
      {children}
    </div>,
    document.body,
  );
}
