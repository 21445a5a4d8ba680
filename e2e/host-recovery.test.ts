import type { ChildProcess } from 'node:child_process';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import {
  brightness,
  coloursShown,
  geometry,
  launchApp,
  mainWindow,
  untilPageDrawn,
  pressKeys,
  run,
  until,
  webProcesses,
  type App,
} from './support/desktop';
import { hostBinary } from './support/server';
import { startSessionBus, startWebKitSession, stopChild, tempHome, type SessionBus, type TempHome } from './support/webkit';

// The window's page comes back after its web process dies, and a page that
// keeps dying is left to the user instead of looping. The shipped executable,
// driven like a person would: WebDriver does not outlive the page's process.
let home: TempHome;
let bus: SessionBus;
const started: ChildProcess[] = [];

beforeEach(async () => {
  home = tempHome();
  bus = await startSessionBus();
});

afterEach(async () => {
  for (const child of started.splice(0)) await stopChild(child, 'SIGKILL');
  await bus.stop();
  home.remove();
});

function launch(): App {
  const app = launchApp(hostBinary('dayloft'), [], { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address });
  started.push(app.child);
  return app;
}

/** Kills the window's web process; returns the process ids killed. */
function killWebProcess(): number[] {
  const killed = webProcesses(home.root);
  expect(killed.length).toBeGreaterThan(0);
  for (const pid of killed) process.kill(pid, 'SIGKILL');
  return killed;
}

/** Waits until a web process other than `killed` runs for the window. */
async function replacedProcess(killed: number[]): Promise<void> {
  await until(
    'a new web process',
    async () => {
      const now = webProcesses(home.root);
      return now.length > 0 && now.every((pid) => !killed.includes(pid)) ? true : undefined;
    },
    60_000,
  );
}

describe('a web process that dies', () => {
  test('is replaced: the planner is drawn again and takes a new task, which is kept', async () => {
    const app = launch();
    const id = await mainWindow();
    const g = await geometry(id);
    await untilPageDrawn(id);
    await replacedProcess(killWebProcess());
    // WebKit blanks the view when its process is gone; the new one draws the page again.
    await until('the view to be blanked', async () => ((await coloursShown(g)) <= 4 ? true : undefined));
    await untilPageDrawn(id);
    // "Add task" in the task card, then the text and Enter.
    await run('xdotool', ['mousemove', '--window', String(Number(id)), '75', '196', 'click', '1']);
    await run('xdotool', ['type', '--delay', '20', 'after the crash']);
    await pressKeys(id, 'Return');
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);

    const session = await startWebKitSession({ home });
    try {
      const stored = (await session.driver.executeScript('return localStorage.getItem("brainDumpTasks")')) as string;
      expect((JSON.parse(stored) as { content: string }[]).map((t) => t.content)).toEqual(['after the crash']);
    } finally {
      await session.stop();
    }
  }, 300_000); // two starts and a reload of WebKit on a busy machine

  test('again and again: a message with a Reload button instead of a loop', async () => {
    const app = launch();
    const id = await mainWindow();
    const g = await geometry(id);
    await untilPageDrawn(id);
    const topBand = () => brightness(g, 0, 24);
    expect(await topBand()).toBeLessThan(0.3);
    // Three deaths within the minute are reloaded; the fourth is not.
    for (let i = 0; i < 3; i++) await replacedProcess(killWebProcess());
    killWebProcess();
    await until('the message', async () => ((await topBand()) > 0.5 ? true : undefined), 60_000);
    expect(webProcesses(home.root)).toEqual([]);
    // The button sits at the bar's right end, level with the text's middle,
    // which depends on the font: press down that column until the bar goes.
    const bar = await until('the Reload button', async () => {
      for (let y = 10; y < 140; y += 12) {
        await run('xdotool', ['mousemove', '--window', String(Number(id)), String(g.width - 45), String(y), 'click', '1']);
        if (webProcesses(home.root).length > 0) return y;
      }
      return undefined;
    });
    expect(bar).toBeGreaterThan(0);
    await until('the message to go', async () => ((await topBand()) < 0.3 ? true : undefined), 45_000);
    await untilPageDrawn(id);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 300_000); // four reloads under WebKit's start-up time
});
