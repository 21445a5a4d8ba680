import { LIST_KEYS } from '../store/state';
import { DEFAULT_HOUR_HEIGHT, presentLineOffset } from './schedule/geometry';
import { formatHeaderDate } from './headerDate';
import { DEFAULT_THEME, THEME_STORAGE_KEY } from './themeName';

/** What the first picture's own test of the moment reads. */
export interface FirstPictureContext {
  pathname: string;
  /** Local storage, or a function that throws when storage is refused. */
  storage: () => Pick<Storage, 'getItem'>;
  now: Date;
}

/**
 * The document arrives with the empty planner drawn into it at build time, so
 * that the window shows the page before the script has been read. That
 * picture holds for an empty planner in the default theme only: anything
 * stored that would change it leaves the window blank instead, as it was
 * before, until the application draws. Otherwise the two parts that depend
 * on the moment, the date and the present-time line, are set here.
 *
 * Returns whether the picture was kept.
 */
export function prepareFirstPicture(root: HTMLElement, context: FirstPictureContext): boolean {
  if (!pictureHolds(context)) {
    // The document carries the default theme's class for the picture; the
    // application sets the stored theme's own.
    root.ownerDocument.documentElement.classList.remove(DEFAULT_THEME);
    root.replaceChildren();
    return false;
  }
  const heading = root.querySelector('h1');
  if (heading) heading.textContent = formatHeaderDate(context.now);
  const line = root.querySelector<HTMLElement>('[data-testid="present-line"]');
  if (line) {
    const top = presentLineOffset(context.now, context.now, DEFAULT_HOUR_HEIGHT);
    if (top === null) line.remove();
    else line.style.top = `${top}px`;
  }
  return true;
}

function pictureHolds({ pathname, storage, now }: FirstPictureContext): boolean {
  if (pathname !== '/' || Number.isNaN(now.getTime())) return false;
  try {
    const stored = storage();
    const theme = stored.getItem(THEME_STORAGE_KEY);
    if (theme !== null && theme !== '' && theme !== DEFAULT_THEME) return false;
    return LIST_KEYS.every((key) => {
      const value = stored.getItem(key);
      return value === null || value === '[]';
    });
  } catch {
    return false;
  }
}
