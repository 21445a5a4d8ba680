import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { buildDir, startPageServer } from '../../e2e/support/server';
import { TEST_ZONE } from '../../e2e/support/planner';
import { fixture, seedInView, servePageFrom } from './dragBench';

// Sampling profile of the large drag case, to see where the time goes:
//   DAYLOFT_BUILD_DIR=... DAYLOFT_PROFILE_DIST=path/to/unminified-dist node bench/dnd/run.mjs profile
// DAYLOFT_PROFILE_DIST may name an unminified page build (vite build --minify false)
// served in place of the embedded one, so that the profile shows readable names.
// DAYLOFT_PROFILE_MODE=block drags a time block instead of a list row;
// DAYLOFT_PROFILE_MODE=drop records only the releases of list rows. Prints
// the functions with the most self time and writes dnd.cpuprofile into the
// build folder (for DevTools' profiler).
// The sampler inflates short calls into the DOM (the scroll reads behind the
// measured rectangles' edges stand out); confirm a lead with the benchmark.

interface Node {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  children?: number[];
}

export async function main(): Promise<void> {
  const server = await startPageServer();
  const browser = await launchChromium();
  const dist = process.env.DAYLOFT_PROFILE_DIST;
  const mode = process.env.DAYLOFT_PROFILE_MODE ?? 'row';
  try {
    const { page } = await newAppPage(browser, { height: 6600, timezoneId: TEST_ZONE });
    if (dist) await servePageFrom(page, dist);
    await page.goto(server.url);
    await seedInView(page, fixture(200, 50));
    const grid = (await page.locator('[data-testid="schedule-grid"]').boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
    const dropsOnly = mode === 'drop';
    const samples: { nodes: Node[]; samples: number[]; timeDeltas: number[] }[] = [];
    if (!dropsOnly) await cdp.send('Profiler.start');
    for (let i = 0; i < 8; i++) {
      if (mode !== 'block') {
        const row = (await page.locator('li[data-task-id="task-100"] > div').boundingBox())!;
        await page.mouse.move(row.x + 20, row.y + row.height / 2);
        await page.mouse.down();
        await page.mouse.move(row.x + 20, grid.y + ((i * 7) % 46) * 15 + row.height / 2, { steps: 60 });
      } else {
        const block = (await page.locator('[data-instance-id]').first().boundingBox())!;
        await page.mouse.move(block.x + 40, block.y + 8);
        await page.mouse.down();
        await page.mouse.move(block.x + 40, grid.y + 600, { steps: 60 });
      }
      if (dropsOnly) await cdp.send('Profiler.start');
      await page.mouse.up();
      await page.waitForTimeout(60);
      if (dropsOnly) samples.push(((await cdp.send('Profiler.stop')) as { profile: (typeof samples)[number] }).profile);
    }
    if (!dropsOnly) samples.push(((await cdp.send('Profiler.stop')) as { profile: (typeof samples)[number] }).profile);
    const profilePath = join(buildDir(), 'dnd.cpuprofile');
    writeFileSync(profilePath, JSON.stringify(samples[samples.length - 1]));
    console.log(`profile written to ${profilePath}`);
    const self = new Map<string, number>();
    for (const profile of samples) {
      const byId = new Map(profile.nodes.map((n) => [n.id, n]));
      profile.samples.forEach((id, i) => {
        const n = byId.get(id)!;
        const key = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`;
        self.set(key, (self.get(key) ?? 0) + profile.timeDeltas[i] / 1000);
      });
    }
    const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 45);
    for (const [k, v] of top) console.log(`${v.toFixed(1).padStart(8)} ms  ${k}`);
  } finally {
    await browser.close();
    await server.stop();
  }
}
