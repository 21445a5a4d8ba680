// How full the origin's local storage is, counted as WebKit counts it: 5 MiB
// per origin over all keys and values, a text taking one byte per character
// when all its characters are Latin-1 and two bytes per character otherwise.
// (WebKit keeps such texts in 8-bit form; one character beyond Latin-1, an
// emoji or a curly quote, doubles the size of the whole value.)

/** Local storage that WebKit allows one origin. */
export const STORAGE_QUOTA_BYTES = 5 * 1024 * 1024;
/** Share of the quota past which the user is warned that storage is nearly full. */
export const NEARLY_FULL_SHARE = 0.8;

// Any UTF-16 code unit above U+00FF, lone surrogates included (without the
// "u" flag a pattern matches code units, not code points).
const BEYOND_LATIN1 = /[\u0100-\uffff]/;

/** Bytes that WebKit counts for one text. */
export function storedBytes(text: string): number {
  return BEYOND_LATIN1.test(text) ? text.length * 2 : text.length;
}

/** Bytes that WebKit counts for one item: its key and its value. */
export function itemBytes(key: string, value: string): number {
  return storedBytes(key) + storedBytes(value);
}
