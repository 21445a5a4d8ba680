// Widths of the schedule's short texts (time ranges, a title's first word) as
// the page's font draws them, so that the lanes beside meetings can be made
// wide enough for them. The font is the desktop's own (see theme.css), which
// can be much wider or narrower than any guess: a range such as
// "11:30AM - 12:30PM" is 98 px at 10 px in DejaVu Sans and 80 px in
// Cantarell. Measured on a canvas, which lays out nothing on the page.

export interface TextStyle {
  size: number;
  weight: number;
}

/** A block's title (its first row) and a meeting's. */
export const BLOCK_TITLE: TextStyle = { size: 12, weight: 500 };
export const MEETING_TITLE: TextStyle = { size: 11, weight: 500 };
/** The time ranges of blocks and meetings. */
export const RANGE_TEXT: TextStyle = { size: 10, weight: 400 };

// The texts measured are few (ranges of quarter hours, first words), but a
// long session pages through many days: the cache starts again past this.
const CACHE_LIMIT = 2000;
const cache = new Map<string, number>();
let context: CanvasRenderingContext2D | null | undefined;
let family = 'sans-serif';

function measuringContext(): CanvasRenderingContext2D | null {
  if (context === undefined) {
    context = typeof document === 'undefined' ? null : document.createElement('canvas').getContext('2d');
    if (context && document.body) family = getComputedStyle(document.body).fontFamily || family;
  }
  return context;
}

/**
 * The width in px of `text` in the page's font at `style`. Where nothing can
 * be measured (no canvas), an estimate of 0.62 em a character, as wide as
 * the widest common interface fonts.
 */
export function textWidth(text: string, style: TextStyle): number {
  const key = `${style.weight}/${style.size}/${text}`;
  const known = cache.get(key);
  if (known !== undefined) return known;
  const ctx = measuringContext();
  let width: number;
  if (ctx) {
    ctx.font = `${style.weight} ${style.size}px ${family}`;
    width = ctx.measureText(text).width;
  } else {
    width = text.length * style.size * 0.62;
  }
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(key, width);
  return width;
}

/** The first word of `text` (what a line cannot break inside), "" for none. */
export function firstWord(text: string): string {
  return text.trim().split(/\s+/, 1)[0] ?? '';
}

/**
 * `text` with each word that is wider than `room` px cut to what fits before
 * an ellipsis ("Interview:" in 40 px: "Inte…"), at least one character of it.
 * A line breaks only between words, so a word wider than its line would run
 * past the card's edge and be cut mid-letter there; cut like this, it ends
 * where the room does and says that it goes on.
 */
export function fitWords(text: string, room: number, style: TextStyle): string {
  return text
    .split(/(\s+)/)
    .map((part, i) => {
      if (i % 2 === 1) return ' ';
      if (textWidth(part, style) <= room) return part;
      const chars = Array.from(part);
      let kept = 1;
      while (kept < chars.length - 1 && textWidth(`${chars.slice(0, kept + 1).join('')}…`, style) <= room) kept++;
      return `${chars.slice(0, kept).join('')}…`;
    })
    .join('');
}
