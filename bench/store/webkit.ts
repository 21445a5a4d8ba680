// Runs the store benchmark inside the app's own WebKit engine: the
// automation build of the app under WebKitWebDriver, on the app's origin,
// against the engine's local storage. Needs a display (Xvfb will do).
import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';
import { openPath, startWebKitSession } from '../../e2e/support/webkit';
import { table, type SizeResult } from './storeBench';

/** A page-side benchmark module as one script that defines the global `name`. */
export async function pageBundle(entry = new URL('./pageEntry.ts', import.meta.url), name = 'DayloftStoreBench'): Promise<string> {
  const out = await build({
    configFile: false,
    logLevel: 'error',
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(entry), formats: ['iife'], name },
    },
  });
  const result = (Array.isArray(out) ? out[0] : out) as Rolldown.RolldownOutput;
  return result.output[0].code;
}

export async function main(sizes = [1_000, 2_920, 10_000], sampleShare = 0.1): Promise<void> {
  const code = await pageBundle();
  const session = await startWebKitSession();
  try {
    const { driver } = session;
    await driver.manage().setTimeouts({ script: 1_800_000 });
    // A path without the planner, so that no store of the page's own runs
    // beside the benchmark's and writes to the same keys.
    await openPath(driver, '/store-benchmark', 'location.pathname === "/store-benchmark"', 30_000);
    await driver.executeScript(`${code}\nwindow.DayloftStoreBench = DayloftStoreBench;`);
    const results: SizeResult[] = [];
    for (const size of sizes) {
      results.push((await driver.executeScript('return window.DayloftStoreBench.run(arguments[0], arguments[1])', size, sampleShare)) as SizeResult);
    }
    const step = (await driver.executeScript('return window.DayloftStoreBench.clockStep()')) as number;
    const agent = (await driver.executeScript('return navigator.userAgent')) as string;
    console.log(table(results, `ms per operation, median and 95th percentile, the app's WebKit (${agent}), its local storage; clock step ${step} ms`));
  } finally {
    await session.stop();
  }
}
