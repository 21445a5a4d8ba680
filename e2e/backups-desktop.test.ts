// --restore when no copy of the app runs: the launch opens the window with
// the confirmation. Read and answered through the accessibility bus of the
// real app, as a user of a screen reader would; the stored lists are read
// back with --export through the running copy.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { clickAt, desktopFixture, mainWindow, pressKeys } from './support/desktop';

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

/** The stored lists, as --export through the running copy writes them. */
async function exported(): Promise<Record<string, string>> {
  const out = join(desktop.home.root, `export-${Date.now()}.json`);
  const { code, stderr } = await desktop.launch({ args: ['--export', out] }).exit;
  expect([code, stderr]).toEqual([0, '']);
  const file = JSON.parse(readFileSync(out, 'utf8')) as Record<string, unknown>;
  return Object.fromEntries(LISTS.map((key) => [key, JSON.stringify(file[key])]));
}

describe('--restore without a running window', () => {
  test('opens the window with the confirmation; Replace restores the file and Ctrl+Z undoes it', async () => {
    const path = join(desktop.home.root, 'yesterday.json');
    writeFileSync(
      path,
      `{"format":"dayloft-plan","version":1,"savedAt":1797000000000,"day":"Mon Dec 14 2026",` +
        `"brainDumpTasks":${lists.brainDumpTasks},"goalTasks":${lists.goalTasks},"scheduledTasks":${lists.scheduledTasks}}`,
    );
    const app = desktop.launch({ args: ['--restore', path] });
    const id = await mainWindow();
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
