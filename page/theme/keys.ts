// Which key a keyboard event is for, read the same way in every engine the
// page runs in. WebKitGTK names a key by the symbol the desktop's keyboard
// layout gives it, and some symbols have no name on the web: Shift+Tab is the
// symbol "ISO_Left_Tab", which arrives as key "Unidentified" with code "Tab"
// and key code 9. The keypad's keys arrive with codes of their own
// ("NumpadEnter", "Numpad8" for its Up arrow without Num Lock). So every key
// handler of the page asks here, never `key` or `code` alone.

/** The named keys the page's handlers act on. */
export type NamedKey =
  | 'Tab'
  | 'Enter'
  | 'Escape'
  | 'Space'
  | 'ArrowUp'
  | 'ArrowDown'
  | 'ArrowLeft'
  | 'ArrowRight'
  | 'Home'
  | 'End'
  | 'PageUp'
  | 'PageDown'
  | 'F8';

const NAMED: ReadonlySet<string> = new Set<NamedKey>([
  'Tab',
  'Enter',
  'Escape',
  'Space',
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'F8',
]);

/** Older and engine-specific names of the same keys. */
const ALIASES: Readonly<Record<string, NamedKey>> = {
  ' ': 'Space',
  Spacebar: 'Space',
  Esc: 'Escape',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  NumpadEnter: 'Enter',
};

/** The legacy key codes, for an event whose key and code name nothing. */
const KEY_CODES: Readonly<Record<number, NamedKey>> = {
  9: 'Tab',
  13: 'Enter',
  27: 'Escape',
  32: 'Space',
  33: 'PageUp',
  34: 'PageDown',
  35: 'End',
  36: 'Home',
  37: 'ArrowLeft',
  38: 'ArrowUp',
  39: 'ArrowRight',
  40: 'ArrowDown',
  119: 'F8',
};

/** What the page reads of a keyboard event (a DOM event or a view's synthetic one). */
export interface KeyEventLike {
  key?: string;
  code?: string;
  keyCode?: number;
}

/**
 * The key an event is for: one of the named keys whatever name the engine
 * gave it, or else the character it types ("a", "Z", "+"); "" when the event
 * names nothing the page knows. The key's meaning comes first (a keypad's Up
 * arrow is ArrowUp), its place on the keyboard only when the engine gave no
 * meaning.
 */
export function keyOf(event: KeyEventLike): string {
  const { key = '', code = '', keyCode = 0 } = event;
  if (NAMED.has(key)) return key;
  const alias = ALIASES[key];
  if (alias) return alias;
  if (key !== '' && key !== 'Unidentified' && key !== 'Dead' && key !== 'Process') return key;
  if (NAMED.has(code)) return code;
  if (ALIASES[code]) return ALIASES[code];
  return KEY_CODES[keyCode] ?? '';
}
