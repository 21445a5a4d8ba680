import { describe, expect, test } from 'vitest';
import {
  clickAt,
  coloursShown,
  desktopFixture,
  mainWindow,
  pressKeys,
  run,
  until,
  webProcesses,
  type Accessible,
  type App,
} from './support/desktop';

// The window's page comes back after its web process dies, and a page that
// keeps dying is left to the user instead of looping. The shipped executable,
// driven as a person would: a WebDriver session does not outlive the page's
// process, so the page is read and used through the accessibility bus, the
// keyboard and the pointer.
const desktop = desktopFixture();
const { accessibles, untilAccessible } = desktop;

const isAddTask = (a: Accessible) => a.role === 'push button' && a.name === 'Add task';
const crashMessage = /^The planner stopped working several times\. Your saved tasks are kept\.$/;

/** Kills the app's web processes as a crash would; returns their ids. */
function killWebProcess(app: App): number[] {
  const killed = webProcesses(app.child.pid!);
  expect(killed).toHaveLength(1);
  for (const pid of killed) process.kill(pid, 'SIGKILL');
  return killed;
}

/** Waits until a web process other than `killed` runs for the app. */
async function replacedProcess(app: App, killed: number[]): Promise<void> {
  await until(
    'a new web process',
    async () => {
      const now = webProcesses(app.child.pid!);
      return now.length > 0 && now.every((pid) => !killed.includes(pid)) ? true : undefined;
    },
    60_000,
  );
}

/** Waits until the page shows the planner: its task card's button, and cards and text drawn in the web view. */
async function untilPlannerShown(): Promise<void> {
  await untilAccessible('the planner', isAddTask, 90_000);
  const page = await untilAccessible('the web view', (a) => a.role === 'document web');
  const [x, y, width] = page.extents!;
  const shown = { x, y, width, height: 300, frameX: x, frameY: y };
  await until('the planner to be drawn', async () => ((await coloursShown(shown)) > 16 ? true : undefined));
}

describe('a web process that dies', () => {
  test('is replaced: the planner is drawn again and takes a new task, which is kept', async () => {
    const app = desktop.launch();
    const id = await mainWindow();
    await untilPlannerShown();
    await replacedProcess(app, killWebProcess(app));
    await untilPlannerShown();

    await clickAt(await untilAccessible('Add task', isAddTask));
    await untilAccessible('the new task field', (a) => a.role === 'entry' && a.editable);
    await run('xdotool', ['type', '--delay', '20', 'after the crash']);
    await pressKeys(id, 'Return');
    await untilAccessible('the new task', (a) => a.role === 'list item' && a.name === 'after the crash');
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);

    // A new start reads it back from the storage.
    const again = desktop.launch();
    await mainWindow();
    await untilPlannerShown();
    const tasks = (await accessibles()).filter((a) => a.role === 'list item' && a.name === 'after the crash');
    expect(tasks).toHaveLength(1);
    await pressKeys(await mainWindow(), 'ctrl+q');
    expect((await again.exit).code).toBe(0);
  }, 300_000); // two starts and a reload of WebKit on a busy machine

  test('again and again: a message with a Reload button between the header bar and the page, instead of a loop', async () => {
    const app = desktop.launch();
    const id = await mainWindow();
    await untilPlannerShown();
    // Three deaths within the minute are reloaded at once; the fourth is not.
    // Each replacement is killed once it shows the planner: one killed before
    // it has reported to the app (its first milliseconds) takes the app down
    // inside WebKit's sandbox launcher, which is not the case at hand.
    for (let i = 0; i < 3; i++) {
      await replacedProcess(app, killWebProcess(app));
      await untilPlannerShown();
    }
    killWebProcess(app);

    const message = await untilAccessible('the message', (a) => a.role === 'label' && crashMessage.test(a.name));
    const reload = await untilAccessible('the Reload button', (a) => a.role === 'push button' && a.name === 'Reload');
    const title = (await accessibles()).find((a) => a.role === 'label' && a.name === 'Dayloft')!;
    const below = (a: Accessible, b: Accessible) => a.extents![1] >= b.extents![1] + b.extents![3];
    expect(below(message, title)).toBe(true);
    expect(below(reload, title)).toBe(true);
    // No reload was started behind the message.
    expect(webProcesses(app.child.pid!)).toEqual([]);

    await clickAt(reload);
    await untilPlannerShown();
    const page = (await accessibles()).find((a) => a.role === 'document web')!;
    expect(below(page, message)).toBe(false); // the message has made room for the page again
    expect((await accessibles()).filter((a) => crashMessage.test(a.name) || a.name === 'Reload')).toEqual([]);
    expect(webProcesses(app.child.pid!)).toHaveLength(1);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 300_000); // four reloads under WebKit's start-up time
});
