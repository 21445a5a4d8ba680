import { readFileSync, readdirSync } from 'node:fs';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { PAGE_DRAWN, openPath, startWebKitSession, waitForDocument, type WebKitSession } from '../../e2e/support/webkit';
import { PLAIN_PATH } from '../../e2e/support/planner';

// The largest task list the page's storage quota takes, in the app's own
// engine: the list is grown in the page until the storage refuses it, then
// the planner is opened on the largest list that was stored. Reported: the
// time from opening to the frame that shows the last row, the memory of the
// web process (PSS) when it is drawn, and how long the page takes to answer a
// key press (a task typed into the list and shown) afterwards.
// A web process that passes the memory ceiling is stopped, so that a page
// that cannot cope does not take the machine down with it.
//   DISPLAY=:N DAYLOFT_BUILD_DIR=build node bench/scale/run.mjs webkit [TASKS]

const CEILING_BYTES = Number(process.env.DAYLOFT_SCALE_CEILING_MB ?? 3000) * 1e6;
const GIVE_UP_MS = Number(process.env.DAYLOFT_SCALE_GIVE_UP_S ?? 600) * 1000;

/** Runs in the page: the largest number of tasks whose list the storage takes (found by halving), written. */
function storeLargest(done: (count: number) => void): void {
  const list = (n: number) =>
    JSON.stringify(Array.from({ length: n }, (_, i) => ({ createdAtMs: 1_700_000_000_000 + i, id: `task-${i}`, content: `Task number ${i} with some words` })));
  const fits = (n: number) => {
    try {
      localStorage.setItem('brainDumpTasks', list(n));
      return true;
    } catch {
      return false;
    }
  };
  localStorage.clear();
  localStorage.setItem('goalTasks', '[]');
  localStorage.setItem('scheduledTasks', '[]');
  localStorage.setItem('lastCheckDay', new Date().toDateString());
  let low = 0;
  let high = 1024;
  while (fits(high)) [low, high] = [high, high * 2];
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (fits(mid)) low = mid;
    else high = mid;
  }
  fits(low);
  done(low);
}

/** The proportional set size of a process, in bytes, or 0 once it is gone. */
function pss(pid: number): number {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return m ? Number(m[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

/** The web processes now running whose command names WebKit's web process. */
function webProcesses(): number[] {
  const pids: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('WebKitWebProcess')) pids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

const seconds = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
const mb = (bytes: number) => `${(bytes / 1e6).toFixed(0)} MB`;

async function openLargest(session: WebKitSession, count: number, before: Set<number>): Promise<string> {
  const { driver } = session;
  const ours = webProcesses().filter((p) => !before.has(p));
  let peak = 0;
  let stopped = false;
  const watch = setInterval(() => {
    const now = ours.reduce((sum, p) => sum + pss(p), 0);
    peak = Math.max(peak, now);
    if (now > CEILING_BYTES && !stopped) {
      stopped = true;
      for (const p of ours) process.kill(p, 'SIGKILL');
    }
  }, 250);
  try {
    const last = `li[data-task-id="task-${count - 1}"]`;
    const started = Date.now();
    await openPath(driver, '/', PAGE_DRAWN, GIVE_UP_MS).catch(() => undefined);
    await waitForDocument(driver, `return !!document.querySelector(${JSON.stringify(last)})`, GIVE_UP_MS, 'the last row').catch(() => undefined);
    if (stopped) return `stopped: the web process passed ${mb(CEILING_BYTES)} (peak ${mb(peak)}) after ${seconds(Date.now() - started)}`;
    const drawnMs = Date.now() - started;
    const drawnPss = ours.reduce((sum, p) => sum + pss(p), 0);
    const answer = await typedTaskShown(driver);
    return `last row shown after ${seconds(drawnMs)} (WebDriver round trips included); web process PSS ${mb(drawnPss)} (peak ${mb(peak)}); a typed task shown ${answer.toFixed(0)} ms after its Enter`;
  } finally {
    clearInterval(watch);
  }
}

/**
 * Opens the new-task field and types a task with real key presses; measured
 * in the page from the Enter's key event to the frame that shows the new row.
 */
async function typedTaskShown(driver: WebDriver): Promise<number> {
  await driver.executeScript(`
    const add = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Add task');
    add.scrollIntoView({ block: 'center' });
    add.click();
    window.__enterAt = 0;
    document.addEventListener('keydown', (e) => { if (e.key === 'Enter' && !window.__enterAt) window.__enterAt = performance.now(); }, true);
  `);
  const field = await driver.wait(async () => (await driver.findElements(By.css('textarea[aria-label="New task"]')))[0], 60_000);
  await field.sendKeys('Answer me', Key.ENTER);
  return (await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const check = () => {
      const shown = [...document.querySelectorAll('li[data-task-id]')].some((li) => li.textContent.includes('Answer me'));
      if (shown && window.__enterAt) done(performance.now() - window.__enterAt);
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  `)) as number;
}

export async function webkit(wanted?: number): Promise<void> {
  if (!process.env.DISPLAY) throw new Error('the WebKit scale case needs an X display (DISPLAY)');
  const before = new Set(webProcesses());
  const session = await startWebKitSession();
  try {
    await openPath(session.driver, PLAIN_PATH, 'true');
    await session.driver.manage().setTimeouts({ script: GIVE_UP_MS });
    let count: number;
    if (wanted) {
      count = (await session.driver.executeAsyncScript(
        `const n = arguments[0]; const done = arguments[1];
         localStorage.clear();
         localStorage.setItem('brainDumpTasks', JSON.stringify(Array.from({ length: n }, (_, i) => ({ createdAtMs: 1700000000000 + i, id: 'task-' + i, content: 'Task number ' + i + ' with some words' }))));
         localStorage.setItem('goalTasks', '[]'); localStorage.setItem('scheduledTasks', '[]');
         localStorage.setItem('lastCheckDay', new Date().toDateString()); done(n);`,
        wanted,
      )) as number;
    } else {
      count = (await session.driver.executeAsyncScript(`(${storeLargest.toString()})(arguments[0]);`)) as number;
    }
    const bytes = (await session.driver.executeScript('return localStorage.getItem("brainDumpTasks").length')) as number;
    console.log(`\nopening the planner in the app's WebKit with ${count} stored tasks (${(bytes / 1e6).toFixed(2)} M characters${wanted ? '' : ', the most the storage takes'})`);
    console.log(`  ${await openLargest(session, count, before)}`);
  } finally {
    await session.stop();
  }
}
