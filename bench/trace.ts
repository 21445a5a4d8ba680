import type { Page } from 'playwright-core';

// The renderer's main thread as a browser trace sees it, shared by the
// benchmarks that split where a page spends its time.

export interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args: { name?: string };
}

/** The complete events of the page's renderer main thread while `work` runs, in time order. */
export async function traceMainThread<T>(page: Page, work: () => Promise<T>): Promise<{ result: T; events: TraceEvent[] }> {
  const browser = page.context().browser()!;
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  const result = await work();
  const all = JSON.parse((await browser.stopTracing()).toString()).traceEvents as TraceEvent[];
  const main = all.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const isMain = (e: TraceEvent) => main.some((m) => m.pid === e.pid && m.tid === e.tid);
  const events = all.filter((e) => e.ph === 'X' && isMain(e)).sort((a, b) => a.ts - b.ts);
  return { result, events };
}

/**
 * Milliseconds covered by the outermost of `events` (in time order): an event
 * inside another is already counted in it. With `keyOf`, the time is split by
 * each outermost event's key instead.
 */
export function outermostMs(events: TraceEvent[]): number;
export function outermostMs(events: TraceEvent[], keyOf: (e: TraceEvent) => string): Map<string, number>;
export function outermostMs(events: TraceEvent[], keyOf?: (e: TraceEvent) => string): number | Map<string, number> {
  const totals = new Map<string, number>();
  let until = -Infinity;
  for (const e of events) {
    if (e.ts < until) continue;
    const key = keyOf ? keyOf(e) : '';
    totals.set(key, (totals.get(key) ?? 0) + (e.dur ?? 0) / 1000);
    until = e.ts + (e.dur ?? 0);
  }
  return keyOf ? totals : (totals.get('') ?? 0);
}
