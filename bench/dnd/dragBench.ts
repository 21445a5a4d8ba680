import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { startPageServer } from '../../e2e/support/server';
import { TEST_ZONE, seed, type SeedBlock, type SeedTask } from '../../e2e/support/planner';
import { outermostMs, traceMainThread } from '../trace';

// Drag benchmark: how long the page takes per pointer move while an item is
// dragged (collision, sorting, preview), and from the release to the schedule
// showing the dropped block; then the large case once more in a window of a
// screen's height, as a user draws it. Timings are taken inside the page with
// performance marks; the machine is shared, so compare the ratio of the large
// to the small case within one run rather than absolute figures across runs.

interface Scenario {
  name: string;
  tasks: number;
  blocks: number;
}

const SCENARIOS: Scenario[] = [
  { name: 'small (4 tasks, 1 block)', tasks: 4, blocks: 1 },
  { name: 'large (200 tasks, 50 blocks)', tasks: 200, blocks: 50 },
];

const DROPS = 12;
const MOVE_STEPS = 60;

export function fixture(taskCount: number, blockCount: number): { tasks: SeedTask[]; blocks: SeedBlock[] } {
  const tasks = Array.from({ length: taskCount }, (_, i) => ({ id: `task-${i}`, content: `Task number ${i} with some words` }));
  const hhmm = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
  const blocks = Array.from({ length: blockCount }, (_, i) => {
    const start = 8 * 60 + ((i * 15) % (11 * 60 + 30));
    return { task: tasks[i % tasks.length], start: hhmm(start), end: hhmm(start + 30) };
  });
  return { tasks, blocks };
}

/**
 * Marks every pointer move (from the first listener to the last: the drag
 * context's handling, the collision pass and the redraw it triggers) and every
 * release (until the dropped block is in the schedule, and until the next frame).
 */
export function instrument() {
  const w = window as unknown as { __bench: Measured };
  w.__bench = { moves: [], drops: [] };
  window.addEventListener('pointermove', () => performance.mark('move-start'), true);
  window.addEventListener('pointermove', () => {
    w.__bench.moves.push(performance.measure('move', 'move-start').duration);
  });
  window.addEventListener(
    'pointerup',
    () => {
      const start = performance.now();
      performance.mark('drop-start');
      const before = document.querySelectorAll('[data-instance-id]').length;
      const drop = { commit: NaN, frame: NaN };
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll('[data-instance-id]').length > before) {
          drop.commit = performance.measure('drop-commit', 'drop-start').duration;
          observer.disconnect();
          requestAnimationFrame(() => {
            drop.frame = performance.now() - start;
            w.__bench.drops.push(drop);
          });
        }
      });
      observer.observe(document.querySelector('[data-testid="schedule-grid"]')!, { childList: true });
    },
    true,
  );
}

export interface Measured {
  moves: number[];
  drops: { commit: number; frame: number }[];
}

/** Main-thread time of the page's renderer while `work` runs, from a browser trace. */
async function mainThreadBusy(page: Page, work: () => Promise<void>): Promise<number> {
  const { events } = await traceMainThread(page, work);
  return outermostMs(events.filter((e) => e.name === 'RunTask'));
}

function stats(values: number[]) {
  const v = [...values].sort((a, b) => a - b);
  const q = (p: number) => v[Math.min(v.length - 1, Math.floor(p * v.length))];
  return { n: v.length, median: q(0.5), p95: q(0.95), max: v[v.length - 1] };
}

const fmt = (s: ReturnType<typeof stats>) => `n=${s.n} median ${s.median.toFixed(2)} ms, p95 ${s.p95.toFixed(2)} ms, max ${s.max.toFixed(2)} ms`;

/**
 * Seeds the page with `tasks` and `blocks`, reloads it and makes the viewport
 * as tall as the whole page: every drag then stays inside the window, so the
 * edge scrolling never starts and each move measures the handling of a move
 * alone, not a page scrolling under it.
 */
export async function seedInView(page: Page, data: ReturnType<typeof fixture>): Promise<void> {
  await seed(page, data.tasks, data.blocks);
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  const viewport = page.viewportSize()!;
  if (height > viewport.height) {
    await page.setViewportSize({ width: viewport.width, height });
    await page.waitForFunction(() => innerHeight >= document.documentElement.scrollHeight);
  }
}

/** One drag: press at `from`, MOVE_STEPS moves to `to`, release, and a moment for the drop to settle. */
async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: MOVE_STEPS });
  await page.mouse.up();
  await page.waitForTimeout(60);
}

/** The moves and drops taken so far, the moves split at `rowMoves` into the row drags' and the block drags', with the main-thread time of each per move. */
async function perMove(page: Page, rowMoves: number, rowBusy: number, blockBusy: number) {
  const measured = await page.evaluate(() => (window as unknown as { __bench: Measured }).__bench);
  return {
    rowMoves: measured.moves.slice(0, rowMoves),
    blockMoves: measured.moves.slice(rowMoves),
    rowBusyPerMove: rowBusy / rowMoves,
    blockBusyPerMove: blockBusy / (measured.moves.length - rowMoves),
    drops: measured.drops,
  };
}

async function runScenario(page: Page, scenario: Scenario) {
  await seedInView(page, fixture(scenario.tasks, scenario.blocks));
  await page.evaluate(instrument);
  const grid = (await page.locator('[data-testid="schedule-grid"]').boundingBox())!;
  const taken = () => page.evaluate(() => (window as unknown as { __bench: Measured }).__bench.moves.length);

  // A list row from the middle of the list, across the rows below it, onto a
  // different quarter of the schedule each time: the target changes on almost every move.
  const rowBusy = await mainThreadBusy(page, async () => {
    for (let i = 0; i < DROPS; i++) {
      const row = (await page.locator(`li[data-task-id="task-${Math.floor(scenario.tasks / 2)}"] > div`).boundingBox())!;
      const targetTop = grid.y + ((i * 7) % 46) * 15;
      await drag(page, { x: row.x + 20, y: row.y + row.height / 2 }, { x: row.x + 20, y: targetTop + row.height / 2 });
    }
  });
  const rowMoves = await taken();

  // A time block moved over the schedule only: collision over the slots and the preview.
  const blockBusy = await mainThreadBusy(page, async () => {
    for (let i = 0; i < 4; i++) {
      const block = (await page.locator('[data-instance-id]').first().boundingBox())!;
      await drag(page, { x: block.x + 40, y: block.y + 8 }, { x: block.x + 40, y: grid.y + 600 });
    }
  });
  return perMove(page, rowMoves, rowBusy, blockBusy);
}

/** The height of the window-sized case: about what a laptop's screen gives the window. */
const WINDOW_HEIGHT = 900;

/**
 * The large case in a window of WINDOW_HEIGHT instead of a viewport as tall as
 * the page: the list and the schedule are drawn as a user sees them, only the
 * rows near the window among them. Each drag stays inside the window (a row
 * over the rows below it, a block down the schedule), so nothing scrolls and
 * each move again measures the handling of a move alone.
 */
async function runInWindow(page: Page, tasks: number, blocks: number) {
  await page.setViewportSize({ width: page.viewportSize()!.width, height: WINDOW_HEIGHT });
  const data = fixture(tasks, blocks);
  await seed(page, data.tasks, data.blocks);
  await page.evaluate(instrument);
  const taken = () => page.evaluate(() => (window as unknown as { __bench: Measured }).__bench.moves.length);
  const row = page.locator(`li[data-task-id="task-${Math.floor(tasks / 2)}"] > div`);

  const rowBusy = await mainThreadBusy(page, async () => {
    for (let i = 0; i < DROPS; i++) {
      await row.evaluate((el) => el.scrollIntoView({ block: 'start' }));
      const box = (await row.boundingBox())!;
      const y = box.y + box.height / 2;
      await drag(page, { x: box.x + 20, y }, { x: box.x + 20, y: y + 300 + (i % 4) * 40 });
    }
  });
  const rowMoves = await taken();

  const blockBusy = await mainThreadBusy(page, async () => {
    for (let i = 0; i < 4; i++) {
      await page.locator('[data-testid="schedule-grid"]').evaluate((el) => el.scrollIntoView({ block: 'start' }));
      const grid = (await page.locator('[data-testid="schedule-grid"]').boundingBox())!;
      const block = (await page.locator('[data-instance-id]').first().boundingBox())!;
      await drag(page, { x: block.x + 40, y: block.y + 8 }, { x: block.x + 40, y: grid.y + Math.min(600, WINDOW_HEIGHT - 60) });
    }
  });
  return { ...(await perMove(page, rowMoves, rowBusy, blockBusy)), drawnRows: await page.locator('li[data-task-id]').count() };
}

/**
 * Serves the page from a page build directory instead of the embedded one
 * (same origin, same storage), so that two page builds can be compared in one
 * session without building the host twice.
 */
export async function servePageFrom(page: Page, dist: string): Promise<void> {
  const types: Record<string, string> = { js: 'text/javascript', css: 'text/css', html: 'text/html', svg: 'image/svg+xml', png: 'image/png' };
  await page.route('**/*', (route) => {
    const path = new URL(route.request().url()).pathname;
    const file = join(dist, path === '/' ? 'index.html' : path);
    if (!existsSync(file)) return route.continue();
    return route.fulfill({ body: readFileSync(file), contentType: types[file.split('.').pop() ?? ''] });
  });
}

export async function main(): Promise<void> {
  const server = await startPageServer();
  const browser = await launchChromium();
  try {
    const { page } = await newAppPage(browser, { height: 6600, timezoneId: TEST_ZONE });
    // DAYLOFT_BENCH_DIST=DIR measures the page built into DIR (npx vite build --outDir DIR).
    if (process.env.DAYLOFT_BENCH_DIST) await servePageFrom(page, process.env.DAYLOFT_BENCH_DIST);
    // No fake clock here: it would coarsen performance.now() to whole milliseconds.
    await page.goto(server.url);
    page.on('console', () => {});
    const results: Record<string, number> = {};
    for (const scenario of SCENARIOS) {
      const r = await runScenario(page, scenario);
      const rows = stats(r.rowMoves);
      const blocks = stats(r.blockMoves);
      const commit = stats(r.drops.map((d) => d.commit));
      const frame = stats(r.drops.map((d) => d.frame));
      console.log(`\n${scenario.name}`);
      console.log(`  list row across rows to the schedule, move handled: ${fmt(rows)}`);
      console.log(`    main-thread time per move, all work and drawing (trace): ${r.rowBusyPerMove.toFixed(2)} ms`);
      console.log(`  block over the schedule, move handled:              ${fmt(blocks)}`);
      console.log(`    main-thread time per move, all work and drawing (trace): ${r.blockBusyPerMove.toFixed(2)} ms`);
      console.log(`  drop to block in the schedule:                      ${fmt(commit)}`);
      console.log(`  drop to next frame:                                 ${fmt(frame)}`);
      results[scenario.name] = blocks.median;
    }
    const [small, large] = SCENARIOS.map((s) => results[s.name]);
    console.log(`\nmedian block move handled, large / small: ${(large / small).toFixed(2)}`);

    const big = SCENARIOS[SCENARIOS.length - 1];
    const w = await runInWindow(page, big.tasks, big.blocks);
    console.log(`\n${big.name} in a window ${WINDOW_HEIGHT} px high (${w.drawnRows} rows drawn)`);
    console.log(`  list row over the rows below it, move handled:     ${fmt(stats(w.rowMoves))}`);
    console.log(`    main-thread time per move, all work and drawing (trace): ${w.rowBusyPerMove.toFixed(2)} ms`);
    console.log(`  block down the schedule, move handled:             ${fmt(stats(w.blockMoves))}`);
    console.log(`    main-thread time per move, all work and drawing (trace): ${w.blockBusyPerMove.toFixed(2)} ms`);
  } finally {
    await browser.close();
    await server.stop();
  }
}
