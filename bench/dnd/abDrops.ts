import type { Page } from 'playwright-core';
import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { startPageServer } from '../../e2e/support/server';
import { TEST_ZONE } from '../../e2e/support/planner';
import { fixture, instrument, seedInView, servePageFrom, type Measured } from './dragBench';

// Interleaved comparison of two page builds on the large case: one page per
// build, each in its own browser context, and the drags alternate between them
// so that both see the same load on a shared machine.
//   DAYLOFT_BUILD_DIR=... DAYLOFT_AB="path/to/dist-a path/to/dist-b" node bench/dnd/run.mjs ab

const ROUNDS = 40;

async function open(browser: Awaited<ReturnType<typeof launchChromium>>, url: string, dist: string): Promise<Page> {
  const { page } = await newAppPage(browser, { height: 6600, timezoneId: TEST_ZONE });
  await servePageFrom(page, dist);
  page.on('console', () => {});
  await page.goto(url);
  await seedInView(page, fixture(200, 50));
  await page.evaluate(instrument);
  return page;
}

async function dragRow(page: Page, i: number): Promise<void> {
  const grid = (await page.locator('[data-testid="schedule-grid"]').boundingBox())!;
  const row = (await page.locator('li[data-task-id="task-100"] > div').boundingBox())!;
  await page.mouse.move(row.x + 20, row.y + row.height / 2);
  await page.mouse.down();
  await page.mouse.move(row.x + 20, grid.y + ((i * 7) % 46) * 15 + row.height / 2, { steps: 30 });
  await page.mouse.up();
  await page.waitForTimeout(60);
}

function median(values: number[]): number {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

export async function main(): Promise<void> {
  const dists = (process.env.DAYLOFT_AB ?? '').split(/\s+/).filter(Boolean);
  if (dists.length !== 2) throw new Error('DAYLOFT_AB must name two page build directories');
  const server = await startPageServer();
  const browser = await launchChromium();
  try {
    const pages = [];
    for (const d of dists) pages.push(await open(browser, server.url, d));
    for (let i = 0; i < ROUNDS; i++) {
      for (const page of i % 2 ? [...pages].reverse() : pages) {
        await page.bringToFront();
        await dragRow(page, i);
      }
    }
    for (const [k, page] of pages.entries()) {
      const m = await page.evaluate(() => (window as unknown as { __bench: Measured }).__bench);
      const q = (v: number[], p: number) => [...v].sort((a, b) => a - b)[Math.floor(p * v.length)];
      console.log(
        `${dists[k]}: row move median ${median(m.moves).toFixed(2)} p95 ${q(m.moves, 0.95).toFixed(2)} ms (n=${m.moves.length}); ` +
          `drop to block median ${median(m.drops.map((d) => d.commit)).toFixed(2)} p95 ${q(m.drops.map((d) => d.commit), 0.95).toFixed(2)}, ` +
          `to next frame median ${median(m.drops.map((d) => d.frame)).toFixed(2)} p95 ${q(m.drops.map((d) => d.frame), 0.95).toFixed(2)} ms (n=${m.drops.length})`,
      );
    }
  } finally {
    await browser.close();
    await server.stop();
  }
}
