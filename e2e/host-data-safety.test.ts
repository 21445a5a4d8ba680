import { mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { dayloftWindows, desktopFixture, mainWindow, pressKeys, run, until, type Accessible } from './support/desktop';
import { startSessionBus } from './support/webkit';

// The shipped executable never lets two copies write one storage, never starts
// on storage it cannot write, and says so when saving becomes impossible.
const desktop = desktopFixture();
const noBus = () => `unix:path=${desktop.home.root}/no-bus`;
const launch = (env: Record<string, string | undefined> = {}) => desktop.launch({ env });

/** A tmpfs of `size` (mount's notation) at `dir`, with extra mount options. Needs root. */
async function smallDisk(dir: string, size: string, options = ''): Promise<void> {
  mkdirSync(dir, { recursive: true });
  await run('mount', ['-t', 'tmpfs', '-o', `size=${size},mode=0755${options ? ',' + options : ''}`, 'tmpfs', dir]);
  // Lazily: WebKit's helpers may hold a file there for a moment after the app ends.
  desktop.afterApps(() => run('umount', ['-l', dir]).catch(() => undefined));
}

const asRoot = process.getuid?.() === 0;
const startFailure = /^dayloft: running the application failed: [^\n]+\n$/;

describe('one writer of the storage', () => {
  test.each([
    ['with the session bus', 'without one', false, true],
    ['without a session bus', 'with one', true, false],
  ])('a copy started %s keeps the storage: a second one %s says so and ends with 101', async (_a, _b, firstAlone, secondAlone) => {
    const first = launch(firstAlone ? { DBUS_SESSION_BUS_ADDRESS: noBus() } : {});
    const id = await mainWindow();
    const second = launch(secondAlone ? { DBUS_SESSION_BUS_ADDRESS: noBus() } : {});
    const { code, stderr } = await second.exit;
    expect(code).toBe(101);
    expect(stderr).toMatch(startFailure);
    expect(stderr).toMatch(/Dayloft is already running with the data in .*tech\.orchell\.dayloft/);
    expect(await dayloftWindows()).toEqual([id]);
    // The first copy goes on, and once it has ended the storage is free again.
    await pressKeys(id, 'ctrl+q');
    expect((await first.exit).code).toBe(0);
    const third = launch(secondAlone ? { DBUS_SESSION_BUS_ADDRESS: noBus() } : {});
    const next = await mainWindow();
    await pressKeys(next, 'ctrl+q');
    expect((await third.exit).code).toBe(0);
  });
});

describe('the storage folders', () => {
  test('are made private to the user, tightening folders left open', async () => {
    const data = join(desktop.home.env.XDG_DATA_HOME, 'tech.orchell.dayloft');
    const cache = join(desktop.home.env.XDG_CACHE_HOME, 'tech.orchell.dayloft');
    mkdirSync(data, { recursive: true, mode: 0o755 });
    const app = launch();
    const id = await mainWindow();
    expect(statSync(data).mode & 0o777).toBe(0o700);
    expect(statSync(cache).mode & 0o777).toBe(0o700);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });

  test.skipIf(!asRoot).each([
    ['a read-only file system', 'ro', /Read-only file system/],
    ['a full file system', '', /No space left on device/],
  ])('on %s: one line naming the folder and why, status 101, no window', async (_what, options, reason) => {
    const dataHome = desktop.home.env.XDG_DATA_HOME;
    await smallDisk(dataHome, '64k', options);
    if (!options) {
      // Fill it to the last byte.
      await run('sh', ['-c', `cat /dev/zero > '${dataHome}/filler' 2>/dev/null || true`]);
    }
    const { code, stderr } = await launch().exit;
    expect(code).toBe(101);
    expect(stderr).toMatch(startFailure);
    expect(stderr).toContain(join(dataHome, 'tech.orchell.dayloft'));
    expect(stderr).toMatch(reason);
    expect(await dayloftWindows()).toEqual([]);
  });
});

describe('running out of space', () => {
  const fullDisk = /^Changes cannot be saved: the disk holding your planner is full\.$/;
  const bottom = (a: Accessible) => a.extents![1] + a.extents![3];

  test('shows a warning bar between the header bar and the page until space returns', async ({ skip }) => {
    const dataHome = desktop.home.env.XDG_DATA_HOME;
    try {
      await smallDisk(dataHome, '16m');
    } catch (error) {
      skip(`a small file system cannot be mounted here: ${(error as Error).message}`);
    }
    const app = launch();
    const id = await mainWindow();
    await desktop.untilAccessible('the planner', (a) => a.role === 'push button' && a.name === 'Add task', 90_000);
    const title = (await desktop.accessibles()).find((a) => a.role === 'label' && a.name === 'Dayloft')!;
    const pageTop = (await desktop.accessibles()).find((a) => a.role === 'document web')!.extents![1];
    expect((await desktop.accessibles()).filter((a) => fullDisk.test(a.name))).toEqual([]);

    await run('sh', ['-c', `cat /dev/zero > '${dataHome}/filler' 2>/dev/null || true`]);
    const warning = await desktop.untilAccessible('the warning', (a) => a.role === 'label' && fullDisk.test(a.name));
    // The bar pushes the page down rather than covering it or the header bar.
    const page = (await desktop.accessibles()).find((a) => a.role === 'document web')!;
    expect(warning.extents![1]).toBeGreaterThanOrEqual(bottom(title));
    expect(page.extents![1]).toBeGreaterThanOrEqual(bottom(warning));

    rmSync(join(dataHome, 'filler'));
    // Gone, and the page back in its place.
    await until('the warning to go', async () => {
      const now = await desktop.accessibles();
      const top = now.find((a) => a.role === 'document web')?.extents?.[1];
      return !now.some((a) => fullDisk.test(a.name)) && top === pageTop ? true : undefined;
    });
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 180_000);
});

describe('start failures name their cause', () => {
  test('a session bus that refuses the application its name: status 101 and the reason', async () => {
    // A private bus whose policy denies the name, as when another program holds it.
    const config = join(desktop.home.root, 'bus.conf');
    writeFileSync(
      config,
      `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="mandatory"><deny own="tech.orchell.dayloft"/></policy>
</busconfig>`,
    );
    const refusing = await startSessionBus(['--config-file', config]);
    try {
      const { code, stderr } = await launch({ DBUS_SESSION_BUS_ADDRESS: refusing.address }).exit;
      expect(code).toBe(101);
      expect(stderr).toMatch(startFailure);
      expect(stderr).toMatch(/cannot register tech\.orchell\.dayloft on the session bus: .*AccessDenied/);
      expect(stderr).not.toMatch(/Failed to register/);
    } finally {
      await refusing.stop();
    }
  });

  test.each([
    [{ DISPLAY: ':4242', WAYLAND_DISPLAY: undefined }, /cannot open the display DISPLAY=:4242\n/],
    [{ DISPLAY: undefined, WAYLAND_DISPLAY: 'wayland-42' }, /cannot open the display WAYLAND_DISPLAY=wayland-42\n/],
    [{ DISPLAY: undefined, WAYLAND_DISPLAY: undefined }, /neither DISPLAY nor WAYLAND_DISPLAY is set\n/],
  ])('no display (%j): the line names what could not be opened', async (env, reason) => {
    const { code, stderr } = await launch(env).exit;
    expect(code).toBe(101);
    expect(stderr).toMatch(startFailure);
    expect(stderr).toMatch(reason);
  });
});
