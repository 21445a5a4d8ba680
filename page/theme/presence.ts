import { useLayoutEffect, useState, type RefObject } from 'react';

/** Calls `done` once the element's running CSS animation ends, or at once when it has none. */
function afterAnimation(el: HTMLElement, done: () => void): () => void {
  const name = getComputedStyle(el).animationName;
  if (!name || name === 'none') {
    done();
    return () => {};
  }
  const end = (event: Event) => {
    if (event.target === el) done();
  };
  el.addEventListener('animationend', end);
  el.addEventListener('animationcancel', end);
  return () => {
    el.removeEventListener('animationend', end);
    el.removeEventListener('animationcancel', end);
  };
}

/**
 * Whether something that opens and closes is to be in the document: while
 * open, and after closing until the closing animation of the element in
 * `ref` has played. Reopening during that animation keeps it in place.
 */
export function usePresence(open: boolean, ref: RefObject<HTMLElement | null>): boolean {
  const [closingPlayed, setClosingPlayed] = useState(!open);
  useLayoutEffect(() => {
    if (open) {
      setClosingPlayed(false);
      return;
    }
    const el = ref.current;
    if (!el) return;
    return afterAnimation(el, () => setClosingPlayed(true));
  }, [open, ref]);
  return open || !closingPlayed;
}
