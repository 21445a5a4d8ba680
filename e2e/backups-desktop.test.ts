// The plan files of the app as a user drives it, through the accessibility
// bus of the real app as a screen reader would: --restore when no copy runs,
// Clear All followed by a quit, and a backups folder with no room left. The stored lists are read back with
// --export through the running copy.
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { clickAt, desktopFixture, mainWindow, pressKeys, run, until } from './support/desktop';

const desktop = desktopFixture();
const LISTS = ['brainDumpTasks', 'goalTasks', 'scheduledTasks'] as const;

const lists = {
  brainDumpTasks: JSON.stringify([{ id: 'a', content: 'Water the plants', createdAtMs: 1 }, { id: 'b', content: 'Call "Mum" 🎉', createdAtMs: 2 }]),
  goalTasks: JSON.stringify([{ id: 'g', content: 'Ship', isGoal: true, createdAtMs: 3 }]),
  scheduledTasks: JSON.stringify([
    {
      startTimeMs: 1_797_240_000_000, endTimeMs: 1_797_241_800_000, instanceId: 'a-1',
      task: { id: 'a', content: 'Water the plants', createdAtMs: 1, duration: 1, instanceId: 'a-1' },
      startTime: new Date(1_797_240_000_000).toISOString(), endTime: new Date(1_797_241_800_000).toISOString(),
    },
  ]),
};

/**
 * Writes the lists as a plan file of Mon Dec 14 2026 named `name` and starts
 * the app with --restore of it; the app and its window once shown.
 */
async function restoreFrom(name: string) {
  const path = join(desktop.home.root, name);
  writeFileSync(
    path,
    `{"format":"dayloft-plan","version":1,"savedAt":1797000000000,"day":"Mon Dec 14 2026",` +
      `"brainDumpTasks":${lists.brainDumpTasks},"goalTasks":${lists.goalTasks},"scheduledTasks":${lists.scheduledTasks}}`,
  );
  const app = desktop.launch({ args: ['--restore', path] });
  return { app, id: await mainWindow() };
}

/** The lists a plan file holds, as their stored text. */
function listsIn(path: string): Record<string, string> {
  const file = JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>;
  return Object.fromEntries(LISTS.map((key) => [key, JSON.stringify(file[key])]));
}

/** The stored lists, as --export through the running copy writes them. */
async function exported(): Promise<Record<string, string>> {
  const out = join(desktop.home.root, `export-${Date.now()}.json`);
  const { code, stderr } = await desktop.launch({ args: ['--export', out] }).exit;
  expect([code, stderr]).toEqual([0, '']);
  return listsIn(out);
}

describe('--restore without a running window', () => {
  test('opens the window with the confirmation; Replace restores the file and Ctrl+Z undoes it', async () => {
    const { app, id } = await restoreFrom('yesterday.json');
    const question = 'Replace your plan with the one from Mon Dec 14 2026? It has 2 tasks, 1 goal and 1 scheduled block.';
    // The dialog is announced with its question, and nothing has changed yet.
    const dialog = await desktop.untilAccessible('the confirmation', (a) => a.role === 'alert' && a.name === 'Restore Plan', 90_000);
    expect(dialog.description).toBe(question);
    const empty = { brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' };
    expect(await exported()).toEqual(empty);

    await clickAt(await desktop.untilAccessible('Replace', (a) => a.role === 'push button' && a.name === 'Replace'));
    await desktop.untilAccessible('the restored task', (a) => a.role === 'list item' && a.name === 'Call "Mum" 🎉');
    expect(await exported()).toEqual(lists);

    await pressKeys(id, 'ctrl+z');
    await expect.poll(exported, { timeout: 10_000 }).toEqual(empty);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 180_000);
});

function dayFile(): string {
  const d = new Date();
  const name = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}.json`;
  return join(desktop.home.env.XDG_DATA_HOME, 'tech.orchell.dayloft', 'backups', name);
}

/** The lists of the day's backup file, as their stored text; null while there is none. */
function backedUp(): Record<string, string> | null {
  return existsSync(dayFile()) ? listsIn(dayFile()) : null;
}

describe('the day\'s backup', () => {
  test("clearing everything and quitting keeps the morning's plan in the day's file", async () => {
    const { app, id } = await restoreFrom('morning.json');
    await clickAt(await desktop.untilAccessible('Replace', (a) => a.role === 'push button' && a.name === 'Replace', 90_000));
    // The morning's plan reaches the day's file.
    await expect.poll(backedUp, { timeout: 30_000, interval: 500 }).toEqual(lists);

    // The restore's notification lies over the foot of the page: it is closed
    // (its Close is in the page, below the header bar's).
    await clickAt(await desktop.untilAccessible('the notification\'s Close', (a) => a.role === 'push button' && a.name === 'Close' && a.extents![1] > 100));
    // The button sits below the schedule: the page is scrolled to it, from over the task list.
    const [tx, ty, tw] = (await desktop.untilAccessible('the task list', (a) => a.role === 'heading' && a.name === 'TASKS')).extents!;
    await run('xdotool', ['mousemove', String(tx + Math.floor(tw / 2)), String(ty), 'click', '--repeat', '30', '--delay', '20', '5']);
    // WebKit gives a button that opens a dialog the role of a combo box.
    await clickAt(await desktop.untilAccessible('Clear All Tasks', (a) => a.role === 'combo box' && a.name === 'Clear All Tasks'));
    await clickAt(await desktop.untilAccessible('Clear All', (a) => a.role === 'push button' && a.name === 'Clear All'));
    const empty = { brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' };
    expect(await exported()).toEqual(empty);
    // At once, so that the quit is what writes the cleared plan.
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);

    expect(backedUp()).toEqual(lists);
    // The storage holds the cleared plan: the file kept what it replaced.
    expect(await exported()).toEqual(empty);
  }, 180_000);
});

describe('a backup that cannot be written', () => {
  test.for([
    ['a full backups folder', 'size=64k,mode=0700', 'No space left on device'],
    ['a read-only backups folder', 'size=64k,mode=0700,ro', 'Read-only file system'],
  ])('%s: the reason on the warning bar, the stored plan left alone, and the next change that can be written clears it', { timeout: 180_000 }, async ([, options, cause], { skip }) => {
    // A tiny file system of its own for the backups folder.
    const backups = dirname(dayFile());
    mkdirSync(backups, { recursive: true, mode: 0o700 });
    try {
      await run('mount', ['-t', 'tmpfs', '-o', options, 'tmpfs', backups]);
    } catch (error) {
      skip(`a small file system cannot be mounted here: ${(error as Error).message}`);
    }
    desktop.afterApps(() => run('umount', ['-l', backups]).catch(() => undefined));
    const full = !options.includes('ro');
    if (full) await run('sh', ['-c', `cat /dev/zero > '${backups}/filler' 2>/dev/null || true`]);

    const { app, id } = await restoreFrom('plan.json');
    await clickAt(await desktop.untilAccessible('Replace', (a) => a.role === 'push button' && a.name === 'Replace', 90_000));

    // The day's file by its own name, not the temporary file the write went to.
    const failed = `Your plan could not be backed up: cannot write ${dayFile()}: ${cause}. The next change tries again.`;
    const warning = await desktop.untilAccessible('the warning', (a) => a.role === 'label' && a.name === failed, 30_000);
    // Between the header bar and the page, as the other warnings of the bar.
    const page = (await desktop.accessibles()).find((a) => a.role === 'document web')!;
    expect(page.extents![1]).toBeGreaterThanOrEqual(warning.extents![1] + warning.extents![3]);
    expect(await exported()).toEqual(lists);
    expect(existsSync(dayFile())).toBe(false);

    // Room again: the next change reaches the day's file and the bar goes.
    if (full) rmSync(join(backups, 'filler'));
    else await run('mount', ['-o', 'remount,rw', backups]);
    await pressKeys(id, 'ctrl+z');
    await until('the warning to go', async () => ((await desktop.accessibles()).some((a) => a.name === failed) ? undefined : true), 30_000);
    expect(backedUp()).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' });
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });
});
