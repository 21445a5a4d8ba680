/** Marks an element that got the focus after a pointer's press; the theme draws no keyboard ring on it. */
export const POINTER_FOCUS_ATTRIBUTE = 'data-pointer-focus';

/**
 * Gives `el` the focus when the control that had it goes away or hands it on
 * (a closed dialog, a deleted row). After a pointer's press the focus shows no
 * keyboard ring: Chromium honours `focusVisible`, WebKit ignores it, so the
 * element is also marked until it loses the focus.
 */
export function moveFocus(el: HTMLElement | null | undefined, byPointer: boolean): void {
  if (!el) return;
  el.focus({ focusVisible: !byPointer } as FocusOptions);
  if (!byPointer) return;
  el.setAttribute(POINTER_FOCUS_ATTRIBUTE, '');
  el.addEventListener('blur', () => el.removeAttribute(POINTER_FOCUS_ATTRIBUTE), { once: true });
}

/** Whether the focus is on nothing (the document) or inside `el`: what goes when `el` goes. */
export function focusIsIn(el: Element | null | undefined): boolean {
  const doc = el?.ownerDocument ?? document;
  const at = doc.activeElement;
  return at === null || at === doc.body || at === doc.documentElement || (!!el && el.contains(at));
}
