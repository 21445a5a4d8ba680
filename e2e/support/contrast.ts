// The contrast of the text the page draws, measured in the page the way the
// WCAG defines it: the relative luminance of the text's colour against the
// colour right behind it, each as the screen shows it, after every
// translucent background and every opacity on the way from the page's canvas
// down to the text has been composited.

/** One run of text the page draws, and what it is drawn on. */
export interface TextContrast {
  /** The text (its first 40 characters) and where it is: the element's tag, its class's first word and its label. */
  text: string;
  where: string;
  /** The text's colour and the colour behind it as shown, "rgb(r, g, b)". */
  color: string;
  background: string;
  /** Contrast ratio, 1 to 21, rounded to two decimals. */
  ratio: number;
  /** Font size in CSS pixels and weight. */
  size: number;
  weight: number;
  /** Large text: at least 24 px, or at least 18.66 px bold (14 pt bold); it needs 3:1, other text 4.5:1. */
  large: boolean;
}

/**
 * Runs in the page: the contrast of every element that draws text of its own
 * (a text node with more than white space, or a placeholder in an empty
 * field), is rendered and not hidden. Where a background is a gradient (a
 * meeting's hatching), each of its colours counts, and the lowest contrast is
 * kept. Self-contained, so that it can be sent to any engine as text.
 */
export function measureContrast(): TextContrast[] {
  type RGBA = [number, number, number, number];
  const parse = (text: string): RGBA | null => {
    const m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+%?))?\s*\)/.exec(text);
    if (!m) return null;
    const alpha = m[4] === undefined ? 1 : m[4].endsWith('%') ? parseFloat(m[4]) / 100 : parseFloat(m[4]);
    return [Number(m[1]), Number(m[2]), Number(m[3]), alpha];
  };
  const colorsIn = (text: string): RGBA[] => (text.match(/rgba?\([^)]*\)/g) ?? []).map((c) => parse(c)).filter((c): c is RGBA => c !== null);
  /** `top` over the opaque `bottom`. */
  const over = (top: RGBA, bottom: RGBA): RGBA => {
    const a = top[3];
    return [top[0] * a + bottom[0] * (1 - a), top[1] * a + bottom[1] * (1 - a), top[2] * a + bottom[2] * (1 - a), 1];
  };
  const mix = (a: RGBA, b: RGBA, t: number): RGBA => [a[0] * t + b[0] * (1 - t), a[1] * t + b[1] * (1 - t), a[2] * t + b[2] * (1 - t), 1];
  const luminance = ([r, g, b]: RGBA) => {
    const lin = (c: number) => {
      const s = c / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratioOf = (a: RGBA, b: RGBA) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const show = (c: RGBA) => `rgb(${c.slice(0, 3).map(Math.round).join(', ')})`;

  // The canvas: the root's background, or else the body's (which the canvas takes), or else white.
  const rootBackground = () => {
    for (const el of [document.documentElement, document.body]) {
      const c = parse(getComputedStyle(el).backgroundColor);
      if (c && c[3] > 0) return over(c, [255, 255, 255, 1]);
    }
    return [255, 255, 255, 1] as RGBA;
  };
  const canvas = rootBackground();

  /** The backgrounds an element may show behind its text: its colour, and over it each colour of its gradient, if any. */
  const backgroundsOf = (style: CSSStyleDeclaration): RGBA[] => {
    const base = parse(style.backgroundColor) ?? [0, 0, 0, 0];
    const image = style.backgroundImage;
    const stripes = image && image !== 'none' ? colorsIn(image) : [];
    // A gradient's colour over an opaque background colour is opaque; over none it keeps its own alpha.
    return [base, ...stripes.map((c) => (base[3] >= 1 ? over(c, base) : c))];
  };

  /**
   * The colour seen at a point of `chain`'s last element, from the canvas
   * down: each element's background over what lies behind it, its content
   * over that, and the whole blended with what lies behind by its opacity.
   * `ink` is the text's colour there, or null for the background beside it.
   */
  const seen = (chain: { backgrounds: RGBA[]; opacity: number }[], pick: number[], ink: RGBA | null): RGBA => {
    const at = (k: number, backdrop: RGBA): RGBA => {
      const own = over(chain[k].backgrounds[pick[k]], backdrop);
      const inner = k === chain.length - 1 ? (ink ? over(ink, own) : own) : at(k + 1, own);
      return mix(inner, backdrop, chain[k].opacity);
    };
    return at(0, canvas);
  };

  const results: TextContrast[] = [];
  const visible = (el: Element) => {
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return false;
    for (let e: Element | null = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.display === 'none' || s.visibility === 'hidden' || parseFloat(s.opacity) === 0) return false;
    }
    return true;
  };
  for (const el of Array.from(document.body.querySelectorAll('*'))) {
    if (el.closest('svg, script, style, template') || !visible(el)) continue;
    const own = Array.from(el.childNodes)
      .filter((n) => n.nodeType === Node.TEXT_NODE)
      .map((n) => n.textContent ?? '')
      .join('')
      .trim();
    const field = el instanceof HTMLTextAreaElement || el instanceof HTMLInputElement ? el : null;
    const placeholder = field && field.value === '' ? field.placeholder : '';
    if (!own && !placeholder) continue;
    const style = getComputedStyle(el);
    const ink = parse(placeholder ? getComputedStyle(el, '::placeholder').color : style.color);
    if (!ink) continue;
    const chain: { backgrounds: RGBA[]; opacity: number }[] = [];
    for (let e: Element | null = el; e && e !== document.documentElement; e = e.parentElement) {
      const s = getComputedStyle(e);
      chain.unshift({ backgrounds: backgroundsOf(s), opacity: parseFloat(s.opacity) });
    }
    // Every combination of the backgrounds along the way (in practice one element has a gradient).
    let picks: number[][] = [[]];
    for (const link of chain) picks = picks.flatMap((p) => link.backgrounds.map((_, i) => [...p, i]));
    let worst: { ratio: number; color: RGBA; background: RGBA } | null = null;
    for (const pick of picks) {
      const color = seen(chain, pick, ink);
      const background = seen(chain, pick, null);
      const ratio = ratioOf(color, background);
      if (!worst || ratio < worst.ratio) worst = { ratio, color, background };
    }
    const size = parseFloat(style.fontSize);
    const weight = Number(style.fontWeight) || (style.fontWeight === 'bold' ? 700 : 400);
    const label = el.getAttribute('aria-label');
    results.push({
      text: (placeholder || own).slice(0, 40),
      where: `${el.tagName.toLowerCase()}${el.classList[0] ? `.${el.classList[0]}` : ''}${label ? `[${label}]` : ''}`,
      color: show(worst!.color),
      background: show(worst!.background),
      ratio: Math.round(worst!.ratio * 100) / 100,
      size,
      weight,
      large: size >= 24 || (size >= 18.66 && weight >= 700),
    });
  }
  return results;
}

/** The texts of `measured` under their threshold: 3:1 for large text, 4.5:1 for any other. */
export function belowThreshold(measured: readonly TextContrast[]): TextContrast[] {
  return measured.filter((t) => t.ratio < (t.large ? 3 : 4.5));
}
