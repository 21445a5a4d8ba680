import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { clickAt, desktopFixture, mainWindow, pressKeys, run, until, type Accessible } from './support/desktop';
import { hostBinary } from './support/server';
import { seedAndOpen, startWebKitSession } from './support/webkit';
import type { SeedTask } from './support/planner';

// The list's rows and the schedule's blocks are dragged, and their inner
// controls must still reach a screen reader. Read through the accessibility
// bus of the real app, as a screen reader on Linux reads it: WebKit drops the
// children of a button from its tree, which a check in Chromium cannot show.
const desktop = desktopFixture();
const { accessibles, untilAccessible } = desktop;

const TASK = 'Water the plants';

/** Whether `inner` lies within `outer` on the screen. */
function inside(inner: Accessible, outer: Accessible): boolean {
  const [x, y, w, h] = inner.extents!;
  const [ox, oy, ow, oh] = outer.extents!;
  return x >= ox && y >= oy && x + w <= ox + ow && y + h <= oy + oh;
}

/** The buttons (push or toggle) that lie within `outer`, as role and name. */
async function buttonsIn(outer: Accessible): Promise<string[]> {
  return (await accessibles()).filter((a) => /button$/.test(a.role) && inside(a, outer)).map((a) => `${a.role}: ${a.name}`);
}

/** Presses the pointer on `from`, moves it in small steps to (x, y) and releases it there. */
async function drag(from: Accessible, x: number, y: number): Promise<void> {
  const [fx, fy, fw, fh] = from.extents!;
  const start = { x: fx + Math.floor(fw / 2), y: fy + Math.floor(fh / 2) };
  await run('xdotool', ['mousemove', String(start.x), String(start.y), 'mousedown', '1']);
  const steps = 20;
  for (let i = 1; i <= steps; i++) {
    const px = Math.round(start.x + ((x - start.x) * i) / steps);
    const py = Math.round(start.y + ((y - start.y) * i) / steps);
    await run('xdotool', ['mousemove', String(px), String(py)]);
  }
  await run('xdotool', ['mouseup', '1']);
}

describe('the draggable row and block through the accessibility bus', () => {
  test('a row is an item of the list with its own "Mark as done" and "Delete task"; a block dropped on the schedule keeps its "Remove from schedule"', async () => {
    const app = desktop.launch();
    const id = await mainWindow();
    await clickAt(await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task', 90_000));
    await untilAccessible('the new task field', (a) => a.role === 'entry' && a.editable);
    await run('xdotool', ['type', '--delay', '20', TASK]);
    await pressKeys(id, 'Return');

    const row = await untilAccessible('the task row', (a) => a.role === 'list item' && a.name === TASK);
    const list = (await accessibles()).find((a) => a.role === 'list' && inside(row, a));
    expect(list, 'the list that holds the row').toBeDefined();
    expect(await buttonsIn(row)).toEqual(['toggle button: Mark as done', 'push button: Delete task']);

    // Onto the 10:00 slot: two hours below the schedule's top line.
    const grid = await untilAccessible('the schedule heading', (a) => a.role === 'heading' && a.name === 'SCHEDULE');
    const [gx, gy, gw, gh] = grid.extents!;
    await drag(row, gx + Math.floor(gw / 2), gy + gh + 130);
    const block = await untilAccessible('the dropped block', (a) => a.name.startsWith(`${TASK}, `) && a.role !== 'list item');
    expect(block.role).toBe('panel'); // WebKit's name for a group
    expect(await buttonsIn(block)).toEqual(['push button: Remove from schedule']);

    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 180_000);
});

describe('a meeting through the accessibility bus', () => {
  test('each meeting of a calendar added with --add-calendar is read as "Meeting, title" with its times as the schedule writes them, and reached with Tab', async () => {
    const app = desktop.launch();
    const id = await mainWindow();
    await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task', 90_000);
    // Every day at 10:00 and 10:15, in local time.
    const added = desktop.launch({ args: ['--add-calendar', join(import.meta.dirname, 'fixtures/calendars/every-day.ics')] });
    expect((await added.exit).code).toBe(0);
    const name = 'Meeting, Design review, 10 - 10:30AM';
    const review = await untilAccessible(name, (a) => a.name === name);
    expect(review.role).toBe('panel'); // WebKit's name for a group
    await untilAccessible('the second meeting', (a) => a.name === 'Meeting, Planning, 10:15 - 11AM');

    // The document says it has the focus too; the meeting is the focused object within it.
    const focusedNames = async () => (await accessibles()).filter((a) => a.focused).map((a) => a.name);
    let focused: string[] = [];
    for (let i = 0; i < 20 && !focused.includes(name); i++) {
      await pressKeys(id, 'Tab');
      focused = await focusedNames();
    }
    expect(focused).toContain(name);

    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 180_000);
});

describe('a meeting with no room for its text through the accessibility bus', () => {
  test('a meeting collapsed to a marker beside a block is still read with its title and times', async () => {
    const session = await startWebKitSession({ home: desktop.home, bus: desktop.bus, env: { AT_SPI_BUS_ADDRESS: desktop.a11yAddress } });
    try {
      const env = { ...process.env, ...desktop.home.env, DBUS_SESSION_BUS_ADDRESS: desktop.bus.address };
      // Every day, among others: 2 - 3PM, 2:15 - 2:45PM and 2:30 - 3:30PM, in local time.
      await run(hostBinary('dayloft-automation'), ['--add-calendar', join(import.meta.dirname, 'fixtures/calendars/crowded.ics')], { env });
      const task: SeedTask = { id: 'c', content: 'Prepare the board deck' };
      await seedAndOpen(session.driver, [task], [{ task, start: '14:00', end: '15:00' }]);
      const block = await untilAccessible('the block', (a) => a.role === 'panel' && a.name === 'Prepare the board deck, 2 - 3PM', 60_000);
      const names = ['Meeting, Interview: designer, 2 - 3PM', 'Meeting, Weekly 1:1, 2:15 - 2:45PM', 'Meeting, Hiring sync, 2:30 - 3:30PM'];
      for (const name of names) {
        const marker = await untilAccessible(name, (a) => a.role === 'panel' && a.name === name);
        // A strip beside the block, far narrower than its title would need.
        const [x, , w] = marker.extents!;
        const [bx, , bw] = block.extents!;
        expect(x, name).toBeGreaterThanOrEqual(bx + bw);
        expect(w, name).toBeLessThan(bw / 4);
      }
    } finally {
      await session.stop();
    }
  }, 180_000);
});

describe('the schedule through the accessibility bus', () => {
  test('reads blocks and meetings in time order, whatever order the blocks were made in', async () => {
    // The automation build, so that the schedule is seeded as stored; read on this test's own accessibility bus.
    const session = await startWebKitSession({ home: desktop.home, bus: desktop.bus, env: { AT_SPI_BUS_ADDRESS: desktop.a11yAddress } });
    try {
      const env = { ...process.env, ...desktop.home.env, DBUS_SESSION_BUS_ADDRESS: desktop.bus.address };
      // Every day at 10:00 and 10:15, in local time.
      await run(hostBinary('dayloft-automation'), ['--add-calendar', join(import.meta.dirname, 'fixtures/calendars/every-day.ics')], { env });
      const tasks: SeedTask[] = [
        { id: 'e', content: 'Eleven' },
        { id: 'f', content: 'Five' },
        { id: 'n', content: 'Nine' },
      ];
      // Made in this order: 11:00, 17:00, 09:00.
      await seedAndOpen(session.driver, tasks, [
        { task: tasks[0], start: '11:00', end: '11:30' },
        { task: tasks[1], start: '17:00', end: '17:30' },
        { task: tasks[2], start: '09:00', end: '09:30' },
      ]);
      const expected = [
        'Nine, 9 - 9:30AM',
        'Meeting, Design review, 10 - 10:30AM',
        'Meeting, Planning, 10:15 - 11AM',
        'Eleven, 11 - 11:30AM',
        'Five, 5 - 5:30PM',
      ];
      const read = async () => (await desktop.accessibles()).filter((a) => a.role === 'panel' && /\d(AM|PM)$/.test(a.name)).map((a) => a.name);
      await until('the schedule read in time order', async () => {
        const names = await read();
        return names.length === expected.length ? names : undefined;
      }, 60_000);
      expect(await read()).toEqual(expected);
    } finally {
      await session.stop();
    }
  }, 180_000);
});
