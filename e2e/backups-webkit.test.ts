// The plan in files the user owns, in the app itself: Export Plan… and
// Restore From File… from the application menu (activated over the session
// bus the way a desktop menu does, with the file chooser answered through the
// automation build's test seam), the daily backup, and --export through the
// running window.
import { execFile, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hostBinary } from './support/server';
import { openWithStorage, startSessionBus, startWebKitSession, tempHome, type SessionBus, type TempHome, type WebKitSession } from './support/webkit';
import { selectors as $ } from './support/planner';
import { activateAction, answerFileChoosers, APP_ID, type FileChoosers } from './support/menu';

const LISTS = ['brainDumpTasks', 'goalTasks', 'scheduledTasks'] as const;
const run = promisify(execFile);

let home: TempHome;
let bus: SessionBus;
let session: WebKitSession;
let choosers: FileChoosers;

beforeAll(async () => {
  home = tempHome();
  bus = await startSessionBus();
  choosers = answerFileChoosers(home);
  session = await startWebKitSession({ home, bus });
}, 60_000);
afterAll(async () => {
  await session?.stop();
  await bus?.stop();
  choosers?.stop();
  home?.remove();
});

const js = <T>(script: string, ...args: unknown[]) => session.driver.executeScript(script, ...args) as Promise<T>;
const stored = () => js<Record<string, string | null>>('return Object.fromEntries(arguments[0].map((k) => [k, localStorage.getItem(k)]))', LISTS);
const notifications = () => js<string[]>('return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent)', $.notifications);
const dialogText = () => js<string | null>('return document.querySelector(arguments[0])?.textContent ?? null', $.openDialog);

/** Chooses `path` in the next file chooser ('' cancels it) and activates the menu's action. */
async function menu(action: 'export-plan' | 'restore-from-file', path: string) {
  choosers.choose(path);
  await activateAction(bus, action);
}

async function pressIn(selector: string, label: string) {
  await js('Array.from(document.querySelectorAll(arguments[0])).find((b) => b.textContent === arguments[1]).click()', selector, label);
}

function today(): string {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

// A plan as users' storage holds it: a task with quotes, a line break, an
// emoji and a lone surrogate, a goal, and blocks on today and another day.
function plan() {
  const now = Date.now();
  const block = (start: number, id: string) => ({
    startTimeMs: start, endTimeMs: start + 1_800_000, instanceId: id,
    task: { id: 'a', content: 'Say "hi"\n🎉 \ud83d', createdAtMs: 1, duration: 1, instanceId: id },
    startTime: new Date(start).toISOString(), endTime: new Date(start + 1_800_000).toISOString(),
  });
  return {
    brainDumpTasks: JSON.stringify([{ id: 'a', content: 'Say "hi"\n🎉 \ud83d', createdAtMs: 1 }, { id: 'b', content: 'Plain', createdAtMs: 2, completed: false }]),
    goalTasks: JSON.stringify([{ id: 'g', content: 'Ship', isGoal: true, createdAtMs: 3 }]),
    scheduledTasks: JSON.stringify([block(now - 3 * 86_400_000, 'a-1'), block(now, 'a-2')]),
  };
}

describe('plan files in the app', () => {
  const exported = () => join(home.root, 'exported plan.json');

  it('exports the stored lists exactly, then restores them after the storage is lost, one step that Ctrl+Z undoes', async () => {
    const original = plan();
    await openWithStorage(session.driver, '/', original, 60_000);
    expect(await stored()).toEqual(original);

    await menu('export-plan', exported());
    await expect.poll(() => existsSync(exported()), { timeout: 10_000 }).toBe(true);
    // The page says where it went, the home folder as "~".
    const home = homedir();
    const where = exported().startsWith(`${home}/`) ? `~${exported().slice(home.length)}` : exported();
    const notice = () => js<string[]>('return Array.from(document.querySelectorAll("li[title]"), (n) => n.title + ": " + n.textContent)');
    await expect.poll(notice, { timeout: 10_000 }).toContain(`Plan exported: Saved to ${where}`);
    const file = JSON.parse(readFileSync(exported(), 'utf8')) as Record<string, unknown>;
    expect(file).toMatchObject({ format: 'dayloft-plan', version: 1, day: new Date().toDateString() });
    for (const key of LISTS) expect(JSON.stringify(file[key])).toBe(original[key]);

    // The web engine's storage is gone.
    await openWithStorage(session.driver, '/', {}, 60_000);
    expect(await stored()).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' });

    await menu('restore-from-file', exported());
    await expect.poll(dialogText, { timeout: 10_000 }).toContain(
      `Replace your plan with the one from ${new Date().toDateString()}? It has 2 tasks, 1 goal and 2 scheduled blocks.`,
    );
    await pressIn($.openDialogButton, 'Replace');
    await expect.poll(stored).toEqual(original);
    expect(await js<number>('return document.querySelectorAll(arguments[0]).length', $.rows)).toBe(2);

    await session.driver.executeScript('document.activeElement?.blur()');
    await session.driver.actions().keyDown('\uE009').sendKeys('z').keyUp('\uE009').perform();
    await expect.poll(stored).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' });
  });

  it('cancelling the confirmation or the chooser changes nothing', async () => {
    const before = await stored();
    await menu('restore-from-file', exported());
    await expect.poll(dialogText, { timeout: 10_000 }).toContain('Replace your plan');
    await pressIn($.openDialogButton, 'Cancel');
    await expect.poll(dialogText).toBe(null);
    // A cancelled chooser hands the page nothing: the next restore, which the
    // host handles after it, is the first file the page hears of.
    await js(`window.__restoresHeard = 0;
      window.addEventListener('dayloft-host-restore', () => { window.__restoresHeard += 1; });`);
    await menu('restore-from-file', '');
    expect(await stored()).toEqual(before);
    await menu('restore-from-file', exported());
    await expect.poll(dialogText, { timeout: 10_000 }).toContain('Replace your plan');
    expect(await js('return window.__restoresHeard')).toBe(1);
    await pressIn($.openDialogButton, 'Cancel');
    await expect.poll(dialogText).toBe(null);
    expect(await stored()).toEqual(before);
  });

  it.each([
    ['a newer version', JSON.stringify({ format: 'dayloft-plan', version: 2, savedAt: 1, day: 'x', brainDumpTasks: [], goalTasks: [], scheduledTasks: [] }),
      'was not restored: it was saved by a newer version of Dayloft (format version 2). Your plan is unchanged.'],
    ['invalid JSON', '{"format":', 'was not restored: it is not valid JSON. Your plan is unchanged.'],
    ['a file over 5 MiB', ' '.repeat(5 * 1024 * 1024 + 1), 'was not restored: it is larger than 5 MiB. Your plan is unchanged.'],
  ])('refuses %s with one notification naming the file', async (name, text, reason) => {
    const before = await stored();
    const path = join(home.root, `${name}.json`);
    writeFileSync(path, text);
    await menu('restore-from-file', path);
    await expect.poll(notifications, { timeout: 10_000 }).toEqual([expect.stringContaining(`“${name}.json” ${reason}`)]);
    expect(await dialogText()).toBe(null);
    expect(await stored()).toEqual(before);
  });

  it("keeps the day's backup, private to the user, within 30 s of a change", async () => {
    const original = plan();
    await openWithStorage(session.driver, '/', original, 60_000);
    const folder = join(home.env.XDG_DATA_HOME, APP_ID, 'backups');
    const day = join(folder, `${today()}.json`);
    const backedUp = () => {
      try {
        const file = JSON.parse(readFileSync(day, 'utf8')) as Record<string, unknown>;
        return LISTS.every((key) => JSON.stringify(file[key]) === original[key]);
      } catch {
        return false;
      }
    };
    await expect.poll(backedUp, { timeout: 30_000, interval: 500 }).toBe(true);
    expect(statSync(folder).mode & 0o777).toBe(0o700);
    expect(statSync(day).mode & 0o777).toBe(0o600);
  }, 40_000);

  it('the plan address takes only a JSON post: a load or a plain-text post is refused and changes nothing', async () => {
    await openWithStorage(session.driver, '/', plan(), 60_000);
    // The page's own plan reaches the day's file first; then nothing else may replace it.
    const day = join(home.env.XDG_DATA_HOME, APP_ID, 'backups', `${today()}.json`);
    const before = () => (existsSync(day) ? readFileSync(day, 'utf8') : '');
    await expect.poll(() => before().includes('"Ship"'), { timeout: 30_000, interval: 500 }).toBe(true);
    const written = before();
    const statuses = await session.driver.executeAsyncScript<number[]>(`
      const done = arguments[arguments.length - 1];
      const body = JSON.stringify({ brainDumpTasks: [], goalTasks: [], scheduledTasks: [] });
      Promise.all([
        fetch('/host/plan?now=1'),
        fetch('/host/plan?now=1', { method: 'POST', body, headers: { 'Content-Type': 'text/plain' } }),
        fetch('/host/plan?now=1', { method: 'POST', body }),
      ]).then((answers) => done(answers.map((a) => a.status)), () => done([]));`);
    expect(statuses).toEqual([405, 415, 415]);
    expect(before()).toBe(written);
  }, 40_000);

  it('--export through the running window writes the plan and exits 0', async () => {
    const path = join(home.root, 'from-the-command-line.json');
    const { stdout } = await run(hostBinary('dayloft-automation'), ['--export', path, 'ignored'], {
      env: { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    });
    expect(stdout).toBe('');
    const file = JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>;
    const now = await stored();
    for (const key of LISTS) expect(JSON.stringify(file[key])).toBe(now[key]);
  });

  /** Runs a second launch of the app, which hands its command line to the running one. */
  const secondLaunch = (args: string[]) =>
    run(hostBinary('dayloft-automation'), args, { env: { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address } });

  it('--export through a link writes the file it leads to, keeping its mode, and the link stays', async () => {
    const synced = join(home.root, 'synced');
    mkdirSync(synced);
    const target = join(synced, 'plan.json');
    writeFileSync(target, 'the old plan', { mode: 0o640 });
    chmodSync(target, 0o640);
    const link = join(home.root, 'plan link.json');
    symlinkSync('synced/plan.json', link);
    const { stdout, stderr } = await secondLaunch(['--export', link]);
    expect([stdout, stderr]).toEqual(['', '']);
    expect(lstatSync(link).isSymbolicLink()).toBe(true);
    expect(statSync(target).mode & 0o777).toBe(0o640);
    const file = JSON.parse(readFileSync(target, 'utf8')) as Record<string, unknown>;
    const now = await stored();
    for (const key of LISTS) expect(JSON.stringify(file[key])).toBe(now[key]);
  });

  it('--restore through the running window asks in it; Replace restores the stored text and Ctrl+Z undoes it', async () => {
    const original = plan();
    const path = join(home.root, 'restore me.json');
    writeFileSync(
      path,
      `{"format":"dayloft-plan","version":1,"savedAt":1797000000000,"day":"Mon Dec 14 2026","brainDumpTasks":${original.brainDumpTasks},` +
        `"goalTasks":${original.goalTasks},"scheduledTasks":${original.scheduledTasks}}`,
    );
    await openWithStorage(session.driver, '/', {}, 60_000);
    const empty = await stored();

    const { stdout, stderr } = await secondLaunch(['--restore', path]);
    expect([stdout, stderr]).toEqual(['', '']);
    await expect.poll(dialogText, { timeout: 10_000 }).toContain(
      'Replace your plan with the one from Mon Dec 14 2026? It has 2 tasks, 1 goal and 2 scheduled blocks.',
    );
    // Nothing changes before the answer.
    expect(await stored()).toEqual(empty);
    await pressIn($.openDialogButton, 'Replace');
    await expect.poll(stored).toEqual(original);

    await session.driver.executeScript('document.activeElement?.blur()');
    await session.driver.actions().keyDown('\uE009').sendKeys('z').keyUp('\uE009').perform();
    await expect.poll(stored).toEqual(empty);
  });

  const notAFile = 'it is a folder, a device or a pipe, not a file';
  it.each([
    ['not a plan.json', (path: string) => writeFileSync(path, '{"format":"something-else"}'), 'it is not a Dayloft plan file'],
    ['missing.json', () => {}, 'it cannot be read (No such file or directory)'],
    // None of these may hold the app: a pipe no one writes to, a device
    // that never ends, a folder.
    ['pipe.json', (path: string) => execFileSync('mkfifo', [path]), notAFile],
    ['zero.json', (path: string) => symlinkSync('/dev/zero', path), notAFile],
    ['folder.json', (path: string) => mkdirSync(path), notAFile],
  ])('--restore of a refused file (%s) says so in one notification, at once, and changes nothing', async (name, make, reason) => {
    await openWithStorage(session.driver, '/', plan(), 60_000);
    const before = await stored();
    const path = join(home.root, name);
    make(path);
    // The running window answers the second launch once it has read the file.
    await secondLaunch(['--restore', path]);
    await expect.poll(notifications, { timeout: 10_000 }).toHaveLength(1);
    expect(await notifications()).toEqual([`“${name}” was not restored: ${reason}. Your plan is unchanged.`]);
    expect(await dialogText()).toBe(null);
    expect(await stored()).toEqual(before);
  });
});
