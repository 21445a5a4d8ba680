import { useLayoutEffect, type RefObject } from 'react';

/**
 * Focuses the field when it appears. Preact turns `autoFocus` into the plain
 * `autofocus` attribute, which browsers honour at most once per document and
 * never for an element added later, so the focus is given explicitly.
 */
export function useFocusWhenShown(field: RefObject<HTMLElement | null>, shown: boolean): void {
  useLayoutEffect(() => {
    if (shown) field.current?.focus();
  }, [shown]);
}
