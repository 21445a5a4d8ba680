// Shared by the focus tests in Chromium and in the app's WebKit: how the
// focused control looks. Self-contained, so that it can be sent to any browser
// as text.

export interface FocusLook {
  /** What has the focus: its accessible name, or its tag. */
  name: string;
  /** Whether the engine draws an outline around it. */
  outline: boolean;
  /** Whether the theme's ring (in --ring, #D4D4D8) is drawn around or inside it, or its card. */
  ring: boolean;
}

/**
 * Runs inside the page: the look of the focused element, or null when nothing
 * on the page has the focus. `cardSelector` finds a time block's card.
 */
export function readFocusLook(cardSelector: string): FocusLook | null {
  const el = document.activeElement as HTMLElement | null;
  if (!el || el === document.body) return null;
  const hasRing = (e: Element) => getComputedStyle(e).boxShadow.includes('rgb(212, 212, 216)');
  const style = getComputedStyle(el);
  // A time block's ring is drawn by its card, which clips the focused drag area.
  const card = el.closest(cardSelector);
  return {
    name: (el.getAttribute('aria-label') ?? el.textContent?.trim()) || el.tagName,
    outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0,
    ring: hasRing(el) || (card !== null && card !== el && hasRing(card) && el.matches(':focus-visible')),
  };
}
