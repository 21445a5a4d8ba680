// The backup write of a large plan in the app itself: the page makes the plan
// file text, posts it to the host, and the host writes the day's file (a
// temporary file, flushed, renamed into place). Runs the automation build
// under WebKitWebDriver on the app's origin and watches the backups folder
// for the rename; needs a display (Xvfb will do).
import { mkdirSync, readdirSync, readFileSync, watch } from 'node:fs';
import { join } from 'node:path';
import { openPath, startWebKitSession } from '../../e2e/support/webkit';
import { pageBundle } from '../store/webkit';

const APP_ID = 'tech.orchell.dayloft';
const DAY_FILE = /^\d{4}-\d\d-\d\d\.json$/;

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
const row = (name: string, times: number[]) => {
  const t = [...times].sort((a, b) => a - b);
  return `${name.padEnd(66)} ${quantile(t, 0.5).toFixed(1).padStart(8)} ${quantile(t, 0.95).toFixed(1).padStart(8)}`;
};

export async function main(blocks = 2_920, samples = 20): Promise<void> {
  const code = await pageBundle(new URL('./backupPage.ts', import.meta.url), 'DayloftBackupBench');
  const session = await startWebKitSession();
  try {
    const { driver, home } = session;
    await driver.manage().setTimeouts({ script: 600_000 });
    // A path without the planner, so that no store of the page's own sends
    // its plan beside the benchmark's.
    await openPath(driver, '/backup-benchmark', 'location.pathname === "/backup-benchmark"', 30_000);
    await driver.executeScript(`${code}\nwindow.DayloftBackupBench = DayloftBackupBench;`);
    const bench = <T>(call: string, ...args: unknown[]) => driver.executeScript(`return window.DayloftBackupBench.${call}`, ...args) as Promise<T>;
    const chars = await bench<number>('prepare(arguments[0])', blocks);

    const cold: number[] = [];
    const warm: number[] = [];
    for (let i = 0; i < samples; i++) cold.push(await bench<number>('makeText(true)'));
    await bench('makeText(false)');
    for (let i = 0; i < samples; i++) warm.push(await bench<number>('makeText(false)'));

    const folder = join(home.env.XDG_DATA_HOME, APP_ID, 'backups');
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    let renamed: ((at: number) => void) | undefined;
    // The day file's name appears in a rename event when the finished
    // temporary file is renamed over it.
    const watcher = watch(folder, (event, name) => {
      if (event === 'rename' && name && DAY_FILE.test(name)) renamed?.(performance.timeOrigin + performance.now());
    });
    const written: number[] = [];
    const calls: number[] = [];
    try {
      for (let i = 0; i < samples + 3; i++) {
        const done = new Promise<number>((resolve) => (renamed = resolve));
        const { at, callMs } = await bench<{ at: number; callMs: number }>('post()');
        const end = await done;
        renamed = undefined;
        // The first writes make the folder's entries and warm the caches.
        if (i >= 3) {
          written.push(end - at);
          calls.push(callMs);
        }
      }
    } finally {
      watcher.close();
    }
    // What was timed is the write of this plan, whole.
    const [dayFile] = readdirSync(folder).filter((n) => DAY_FILE.test(n));
    const file = JSON.parse(readFileSync(join(folder, dayFile), 'utf8')) as { scheduledTasks: unknown[] };
    if (file.scheduledTasks.length !== blocks) throw new Error(`${dayFile} holds ${file.scheduledTasks.length} blocks, not ${blocks}`);
    const agent = (await driver.executeScript('return navigator.userAgent')) as string;
    console.log(
      [
        `Backup write of a plan of ${blocks} blocks (${(chars / 1e6).toFixed(2)} M characters), ${samples} samples, ms; the app's WebKit (${agent})`,
        `${''.padEnd(66)}   median      p95`,
        row('page: make the plan text, records\' stored form cached', warm),
        row('page: make the plan text, store just loaded (nothing cached)', cold),
        row('page: the call that posts it', calls),
        row('host: from the post to the day file renamed into place', written),
      ].join('\n'),
    );
  } finally {
    await session.stop();
  }
}
