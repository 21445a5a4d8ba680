import type { Browser, CDPSession, Page } from 'playwright-core';
import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { startPageServer } from '../../e2e/support/server';
import { PLAIN_PATH, TEST_ZONE, selectors, writeSeed, type SeedTask } from '../../e2e/support/planner';
import { servePageFrom } from '../dnd/dragBench';
import { outermostMs, traceMainThread } from '../trace';

// Scale benchmark: what opening the planner costs as the stored task list
// grows. For each size, a fresh page with that many stored tasks is opened and
// timed from navigation to the first frame that shows the last row (or, for
// an empty list, the schedule's last slot); the JS heap is then read after a
// forced garbage collection. The list draws only the rows near the window,
// and its first and last row wherever the page is scrolled, so the last row
// shows with the planner's first full picture. The cost should be linear in
// what is stored: the heap per task at the largest size is compared with that
// at 2,000.

// DAYLOFT_SCALE_SIZES=0,2000 measures other sizes (the first is the baseline).
const SIZES = process.env.DAYLOFT_SCALE_SIZES?.split(',').map(Number) ?? [0, 500, 2_000, 5_000, 10_000];
const RUNS = Number(process.env.DAYLOFT_SCALE_RUNS ?? 3);

const tasksOf = (n: number): SeedTask[] => Array.from({ length: n }, (_, i) => ({ id: `task-${i}`, content: `Task number ${i} with some words` }));

interface Sample {
  shownMs: number;
  heapBytes: number;
}

/** A fresh context with `tasks` stored, on a page that does not draw the planner. */
async function seededPage(browser: Browser, url: string, tasks: SeedTask[]): Promise<Page> {
  const { page } = await newAppPage(browser, { timezoneId: TEST_ZONE });
  if (process.env.DAYLOFT_BENCH_DIST) await servePageFrom(page, process.env.DAYLOFT_BENCH_DIST);
  await page.goto(new URL(PLAIN_PATH, url).href);
  await page.evaluate(writeSeed, { tasks, blocks: [] });
  return page;
}

async function heapAfterGc(cdp: CDPSession): Promise<number> {
  // Twice: a first collection can leave garbage that finalisers release.
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

/** Opens the planner and waits for the frame that shows the last stored row. */
async function openPlanner(page: Page, url: string, count: number): Promise<number> {
  await page.goto(new URL('/', url).href, { waitUntil: 'commit' });
  const last = count > 0 ? `li[data-task-id="task-${count - 1}"]` : selectors.slot('20:00');
  const handle = await page.waitForFunction((sel) => (document.querySelector(sel) ? performance.now() : 0), last, {
    polling: 'raf',
    timeout: 600_000,
  });
  return (await handle.jsonValue()) as number;
}

async function measure(browser: Browser, url: string, count: number): Promise<Sample> {
  const page = await seededPage(browser, url, tasksOf(count));
  try {
    const shownMs = await openPlanner(page, url, count);
    // Let the effects after the first frame (storage write-back, timers) run.
    await page.waitForTimeout(500);
    const cdp = await page.context().newCDPSession(page);
    return { shownMs, heapBytes: await heapAfterGc(cdp) };
  } finally {
    await page.context().close();
  }
}

/** Runs `work` with the page served and a Chromium started, and stops both after it. */
async function withChromium(work: (browser: Browser, url: string) => Promise<void>): Promise<void> {
  const server = await startPageServer();
  const browser = await launchChromium();
  try {
    await work(browser, server.url);
  } finally {
    await browser.close();
    await server.stop();
  }
}

const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mb = (bytes: number) => (bytes / 1e6).toFixed(1);

export async function main(): Promise<void> {
  return withChromium(async (browser, url) => {
    const rows: { count: number; shownMs: number; heapBytes: number }[] = [];
    for (const count of SIZES) {
      const samples: Sample[] = [];
      for (let r = 0; r < RUNS; r++) samples.push(await measure(browser, url, count));
      rows.push({ count, shownMs: median(samples.map((s) => s.shownMs)), heapBytes: median(samples.map((s) => s.heapBytes)) });
    }
    const empty = rows[0];
    const perTask = (row: (typeof rows)[number]) => (row.heapBytes - empty.heapBytes) / row.count;
    console.log(`\nopening the planner with N stored tasks (median of ${RUNS}; Chromium, heap after forced GC)`);
    console.log('  tasks   last row shown   over empty   JS heap    heap per task');
    for (const row of rows) {
      const per = row.count ? `${(perTask(row) / 1e3).toFixed(1)} KB` : '';
      console.log(
        `  ${String(row.count).padStart(6)}   ${row.shownMs.toFixed(0).padStart(8)} ms   ${(row.shownMs - empty.shownMs).toFixed(0).padStart(7)} ms   ${mb(row.heapBytes).padStart(6)} MB   ${per}`,
      );
    }
    const at = (n: number) => rows.find((r) => r.count === n)!;
    if (SIZES.includes(10_000) && SIZES.includes(2_000)) console.log(`\nheap per task, 10,000 / 2,000: ${(perTask(at(10_000)) / perTask(at(2_000))).toFixed(2)}`);
  });
}

interface HeapSnapshot {
  snapshot: { meta: { node_fields: string[]; node_types: [string[]]; edge_fields: string[]; edge_types: [string[]] } };
  nodes: number[];
  edges: number[];
  strings: string[];
}

/**
 * Takes a heap snapshot of the planner opened on `count` tasks and prints the
 * constructors (or node kinds) holding the most memory by their own size, with
 * their count per stored task: what grows with the list shows there.
 */
export async function snapshot(count: number): Promise<void> {
  return withChromium(async (browser, url) => {
    const page = await seededPage(browser, url, tasksOf(count));
    await openPlanner(page, url, count);
    await page.waitForTimeout(500);
    const cdp = await page.context().newCDPSession(page);
    await heapAfterGc(cdp);
    const chunks: string[] = [];
    cdp.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => chunks.push(chunk));
    await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
    const snap = JSON.parse(chunks.join('')) as HeapSnapshot;
    const fields = snap.snapshot.meta.node_fields;
    const types = snap.snapshot.meta.node_types[0];
    const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((f) => fields.indexOf(f));
    const groups = new Map<string, { count: number; bytes: number }>();
    let total = 0;
    for (let i = 0; i < snap.nodes.length; i += fields.length) {
      const type = types[snap.nodes[i + typeAt]];
      const key = type === 'object' || type === 'closure' ? `${type} ${snap.strings[snap.nodes[i + nameAt]]}` : type;
      const g = groups.get(key) ?? { count: 0, bytes: 0 };
      g.count++;
      g.bytes += snap.nodes[i + sizeAt];
      total += snap.nodes[i + sizeAt];
      groups.set(key, g);
    }
    console.log(`\nheap snapshot with ${count} tasks: ${mb(total)} MB in ${groups.size} groups; the largest by own size:`);
    console.log('     bytes     count   per task  group');
    for (const [key, g] of [...groups].sort((a, b) => b[1].bytes - a[1].bytes).slice(0, 30)) {
      console.log(`  ${mb(g.bytes).padStart(6)} MB ${String(g.count).padStart(9)} ${(g.count / Math.max(count, 1)).toFixed(1).padStart(9)}  ${key.slice(0, 80)}`);
    }
    printLargeNodes(snap, count);
  });
}

/**
 * Nodes whose own size grows with the list (at least a byte per stored task,
 * as an array of a quarter of the tasks or more has), grouped by what holds them:
 * the retaining node's kind and name and the edge's name. Many of these per
 * task mean a cost that grows with the square of the list.
 */
function printLargeNodes(snap: HeapSnapshot, count: number): void {
  const { node_fields: nf, node_types: [nodeTypes], edge_fields: ef, edge_types: [edgeTypes] } = snap.snapshot.meta;
  const [typeAt, nameAt, sizeAt, edgesAt] = ['type', 'name', 'self_size', 'edge_count'].map((f) => nf.indexOf(f));
  const [edgeTypeAt, edgeNameAt, toAt] = ['type', 'name_or_index', 'to_node'].map((f) => ef.indexOf(f));
  const nodeName = (i: number) => `${nodeTypes[snap.nodes[i + typeAt]]} ${snap.strings[snap.nodes[i + nameAt]]}`.slice(0, 60);
  const threshold = Math.max(count, 1024);
  const large = new Set<number>();
  // JS arrays and their backing stores only: the module scopes and the document
  // are large too, but once, whatever the list.
  const isData = (i: number) => ['array', 'object'].includes(nodeTypes[snap.nodes[i + typeAt]]) && !nodeName(i).includes('system /');
  for (let i = 0; i < snap.nodes.length; i += nf.length) if (snap.nodes[i + sizeAt] >= threshold && isData(i)) large.add(i);
  const groups = new Map<string, { count: number; bytes: number }>();
  let edge = 0;
  for (let i = 0; i < snap.nodes.length; i += nf.length) {
    const edges = snap.nodes[i + edgesAt];
    for (let e = 0; e < edges; e++, edge += ef.length) {
      const to = snap.edges[edge + toAt];
      if (!large.has(to)) continue;
      const kind = edgeTypes[snap.edges[edge + edgeTypeAt]];
      const name = kind === 'element' || kind === 'hidden' ? '[]' : String(snap.strings[snap.edges[edge + edgeNameAt]]);
      const key = `${nodeName(to)} <- ${nodeName(i)} .${name}`;
      const g = groups.get(key) ?? { count: 0, bytes: 0 };
      g.count++;
      g.bytes += snap.nodes[to + sizeAt];
      groups.set(key, g);
    }
  }
  console.log(`\nnodes of ${threshold} B or more (${large.size}), by retainer:`);
  for (const [key, g] of [...groups].sort((a, b) => b[1].bytes - a[1].bytes).slice(0, 25)) {
    console.log(`  ${mb(g.bytes).padStart(6)} MB ${String(g.count).padStart(7)}  ${key}`);
  }
}

const PHASES: Record<string, string> = {
  EvaluateScript: 'script',
  FunctionCall: 'script',
  'v8.callFunction': 'script',
  TimerFire: 'script',
  FireAnimationFrame: 'script',
  RunMicrotasks: 'script',
  'v8.evaluateModule': 'script',
  MajorGC: 'gc',
  MinorGC: 'gc',
  ParseHTML: 'parse',
  UpdateLayoutTree: 'style',
  Layout: 'layout',
  PrePaint: 'paint',
  Paint: 'paint',
  Layerize: 'paint',
  UpdateLayer: 'paint',
};

/**
 * Opens the planner on `count` tasks under a browser trace and splits the
 * renderer's main-thread time up to the last row shown into script, style,
 * layout and paint (outermost events only: a layout forced by script counts
 * as script).
 */
export async function trace(count: number): Promise<void> {
  return withChromium(async (browser, url) => {
    const page = await seededPage(browser, url, tasksOf(count));
    const { result: shownMs, events } = await traceMainThread(page, () => openPlanner(page, url, count));
    const busy = outermostMs(events.filter((e) => e.name === 'RunTask'));
    // Each phase's time is that of its outermost events: a layout forced by
    // script is inside the script's event and counts as script.
    const totals = outermostMs(
      events.filter((e) => PHASES[e.name]),
      (e) => PHASES[e.name],
    );
    console.log(`\nopening the planner with ${count} tasks: last row shown at ${shownMs.toFixed(0)} ms; main thread by phase:`);
    console.log(`  all tasks ${busy.toFixed(0).padStart(6)} ms`);
    for (const [phase, ms] of [...totals].sort((a, b) => b[1] - a[1])) console.log(`  ${phase.padEnd(8)} ${ms.toFixed(0).padStart(7)} ms`);
  });
}

/**
 * Opens the planner on `count` tasks under the JS sampling profiler and prints
 * the functions with the most self time (minified names: look them up in the
 * built bundle at the printed line and column).
 */
export async function profile(count: number): Promise<void> {
  return withChromium(async (browser, url) => {
    const page = await seededPage(browser, url, tasksOf(count));
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 1000 });
    await cdp.send('Profiler.start');
    const shownMs = await openPlanner(page, url, count);
    const { profile } = await cdp.send('Profiler.stop');
    const sampled = new Map<number, number>();
    profile.samples?.forEach((id, i) => sampled.set(id, (sampled.get(id) ?? 0) + (profile.timeDeltas?.[i] ?? 0)));
    const self = new Map<string, number>();
    for (const node of profile.nodes) {
      const f = node.callFrame;
      const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
      self.set(key, (self.get(key) ?? 0) + (sampled.get(node.id) ?? 0) / 1000);
    }
    console.log(`\nopening the planner with ${count} tasks: last row shown at ${shownMs.toFixed(0)} ms; most self time:`);
    for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${ms.toFixed(0).padStart(7)} ms  ${key}`);
  });
}
