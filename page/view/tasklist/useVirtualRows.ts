import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { dragLayer } from '../dnd/layer';
import { covers, layOut, rowsIn, runsToDraw, type RowLayout, type Run } from './virtualRows';

/** The height assumed for a row not measured yet: one line of its text (the row's line height). */
export const ROW_ESTIMATE = 16;

/**
 * How much of the list is drawn beyond the window, in window heights on each
 * side. The drawn rows are moved on once fewer than `MIN` are left on a side,
 * and then reach `DRAWN` on each: scrolling redraws the list every half
 * window, not on every scroll event.
 */
const OVERSCAN_MIN = 1;
const OVERSCAN_DRAWN = 1.5;

/** A row being dragged: its index, and how far down the list it is held from its own place (roughly: it is drawn within a window's height of there). */
export interface HeldRow {
  index: number;
  moved: number;
}

export interface VirtualRows {
  /** The runs of rows to draw, in order; the rows between two runs (or before the first, after the last) stand in as one filler. */
  runs: Run[];
  layout: RowLayout;
  /** The rows drawn around the window (before the rows kept elsewhere). */
  around: Run;
}

/** A stretch of the list the window shows, in list coordinates, and the window's height. */
interface View {
  top: number;
  bottom: number;
  height: number;
}

/** What the window shows of the list now; null before the list is drawn. */
function viewOf(list: HTMLElement | null): View | null {
  if (!list) return null;
  const win = list.ownerDocument.defaultView ?? window;
  const top = -list.getBoundingClientRect().top;
  return { top, bottom: top + win.innerHeight, height: win.innerHeight };
}

/** The rows within `windows` window heights of the view. */
const rowsAround = (layout: RowLayout, { top, bottom, height }: View, windows: number) =>
  rowsIn(layout, top - windows * height, bottom + windows * height);

/**
 * Draws only the rows of the list `ids` that lie near the window, over the
 * page's own scrolling: the rows within a window's height and a half above
 * and below it, each row of `keep` (indices) wherever it is, and the rows
 * within a window's height of where a `held` row is held. Each drawn
 * row is measured as it changes size (a row is found by its
 * `data-task-id`), and the height is kept for the row's task, so the fillers
 * that stand in for rows not drawn are as tall as the rows were; a row never
 * measured counts as one line. When a row above the window turns out taller
 * or shorter than counted, the page scrolls by the difference in the same
 * frame, so what the window shows does not move.
 */
export function useVirtualRows(
  listRef: RefObject<HTMLElement | null>,
  ids: readonly string[],
  keep: readonly number[],
  held: HeldRow | null = null,
): VirtualRows {
  const heights = useRef(new Map<string, number>()).current;
  const [measured, setMeasured] = useState(0);
  const [gap, setGap] = useState(0);
  const layout = useMemo(
    () => layOut(ids, (id) => heights.get(id), ROW_ESTIMATE, gap),
    // `measured` counts the changes of `heights`, which is read in place.
    [ids, heights, gap, measured], // eslint-disable-line react-hooks/exhaustive-deps
  );
  // Before the list is drawn its place is unknown: the rows are drawn as if its top were the window's, and moved on before the first frame if need be.
  const [around, setAround] = useState<Run>(() => rowsAround(layout, { top: 0, bottom: window.innerHeight, height: window.innerHeight }, OVERSCAN_DRAWN));

  // Read by the scroll listener, which is added once.
  const latest = useRef({ layout, around });
  latest.current = { layout, around };
  const follow = useRef(() => {
    const view = viewOf(listRef.current);
    if (!view) return;
    const { layout: now, around: drawn } = latest.current;
    if (covers(drawn, rowsAround(now, view, OVERSCAN_MIN))) return;
    const next = rowsAround(now, view, OVERSCAN_DRAWN);
    latest.current.around = next;
    setAround(next);
  }).current;

  useEffect(() => {
    window.addEventListener('scroll', follow, { passive: true });
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow);
      window.removeEventListener('resize', follow);
    };
  }, [follow]);

  // After every change of the rows or their heights, the drawn rows still cover the window.
  useLayoutEffect(() => follow(), [follow, layout]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (list) setGap(parseFloat(getComputedStyle(list).rowGap) || 0);
  }, [listRef]);

  // One observer for the rows drawn; rows are observed as they come and let go as they leave.
  const observer = useMemo(() => {
    if (typeof ResizeObserver === 'undefined') return null;
    return new ResizeObserver((entries) => {
      let changed = false;
      let aboveWindow = 0;
      for (const entry of entries) {
        const row = entry.target as HTMLElement;
        const id = row.dataset.taskId;
        const height = entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height;
        // Zero: not laid out (removed, or the page hidden); the last height still holds.
        if (!id || !row.isConnected || height === 0) continue;
        const was = heights.get(id);
        if (was === height) continue;
        heights.set(id, height);
        // A row as tall as counted (one line, on first sight) leaves the layout as it is.
        const counted = was ?? ROW_ESTIMATE;
        if (height === counted) continue;
        changed = true;
        // The content below a row that starts above the window moved with its new height.
        if (row.getBoundingClientRect().top < 0) aboveWindow += height - counted;
      }
      if (!changed) return;
      if (aboveWindow !== 0) window.scrollBy(0, aboveWindow);
      // Rows below stand elsewhere on the page now; a drag measures its targets again.
      dragLayer.layoutChanged(aboveWindow !== 0);
      setMeasured((m) => m + 1);
    });
  }, [heights]);
  useEffect(() => () => observer?.disconnect(), [observer]);

  const observed = useRef(new Set<Element>());
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!observer || !list) return;
    const now = new Set<Element>();
    for (const child of list.children) {
      if (!(child as HTMLElement).dataset.taskId) continue;
      now.add(child);
      if (!observed.current.has(child)) observer.observe(child);
    }
    for (const gone of observed.current) if (!now.has(gone)) observer.unobserve(gone);
    observed.current = now;
  });

  // The rows under a dragged row are drawn wherever it is held: a keyboard drag can run ahead of the page's smooth scrolling.
  const heldAt = held && held.index < ids.length ? layout.starts[held.index] + held.moved : null;
  const heldAround = useMemo(
    () => (heldAt === null ? null : rowsIn(layout, heldAt - window.innerHeight, heldAt + window.innerHeight)),
    [layout, heldAt],
  );
  const runs = useMemo(() => runsToDraw(ids.length, heldAround ? [around, heldAround] : [around], keep), [ids.length, around, heldAround, keep]);
  return { runs, layout, around };
}

/**
 * The task whose row holds the focus, or held it last while the focus went
 * nowhere else (the window lost it): its row stays drawn, wherever the page
 * scrolls, and so do its neighbours, which Tab and Shift+Tab reach next. Set
 * as the focus comes in, so that the neighbours are drawn before the next key.
 */
export function useFocusedRow(listRef: RefObject<HTMLElement | null>): string | null {
  const [focused, setFocused] = useState<string | null>(null);
  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const onFocusIn = (event: FocusEvent) => {
      const row = (event.target as Element).closest<HTMLElement>('[data-task-id]');
      setFocused(row && list.contains(row) ? (row.dataset.taskId ?? null) : null);
    };
    const onFocusOut = (event: FocusEvent) => {
      const to = event.relatedTarget as Node | null;
      if (to && !list.contains(to)) setFocused(null);
    };
    list.addEventListener('focusin', onFocusIn);
    list.addEventListener('focusout', onFocusOut);
    return () => {
      list.removeEventListener('focusin', onFocusIn);
      list.removeEventListener('focusout', onFocusOut);
    };
  }, [listRef]);
  return focused;
}
