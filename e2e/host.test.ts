import { describe, expect, test } from 'vitest';
import {
  dayloftWindows,
  desktopFixture,
  geometry,
  mainWindow,
  pressKeys,
  run,
  screenHeight,
  untilPageDrawn,
  type App,
} from './support/desktop';

// The shipped executable in a real X session (the DISPLAY of the environment,
// with a window manager): window, placement, drawing, and how the process ends.
const desktop = desktopFixture();
const launch = (args: string[] = [], env: Record<string, string | undefined> = {}) => desktop.launch({ args, env });

describe('the dayloft executable', () => {
  test('opens one window "Dayloft", 244 wide at the top-left corner, showing the page', async () => {
    const app = launch();
    const id = await mainWindow();
    const g = await geometry(id);
    expect(g.width).toBe(244);
    expect([g.frameX, g.frameY]).toEqual([0, 0]);
    // 3000 px is asked for; the window is fitted to the screen's work area.
    expect(g.y + g.height).toBeLessThanOrEqual(await screenHeight());
    expect(g.height).toBeGreaterThan(400);
    await untilPageDrawn(id);
    expect(await dayloftWindows()).toHaveLength(1);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 120_000);

  test.each([
    ['Ctrl+Q', (id: string) => pressKeys(id, 'ctrl+q')],
    ['Ctrl+W', (id: string) => pressKeys(id, 'ctrl+w')],
    ['the window manager closing the window', () => run('wmctrl', ['-c', 'Dayloft']).then(() => undefined)],
    ['SIGTERM, as when the session ends', (_id: string, app: App) => void app.child.kill('SIGTERM')],
  ])('ends with status 0 after %s', async (_how, close: (id: string, app: App) => unknown) => {
    const app = launch();
    const id = await mainWindow();
    await close(id, app);
    const { code, stderr } = await app.exit;
    expect(code).toBe(0);
    expect(stderr).not.toMatch(/dayloft:/);
    expect(await dayloftWindows()).toHaveLength(0);
  });

  test('extra command-line arguments change nothing', async () => {
    const app = launch(['--display=:0', '--name=Other', '--gapplication-service', 'dayloft://localhost/elsewhere']);
    const id = await mainWindow();
    const g = await geometry(id);
    expect(g.width).toBe(244);
    expect([g.frameX, g.frameY]).toEqual([0, 0]);
    await untilPageDrawn(id);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  }, 120_000);

  test('a second launch brings the running window forward instead of opening another', async () => {
    const first = launch();
    const id = await mainWindow();
    const second = launch(['extra']);
    expect((await second.exit).code).toBe(0);
    expect(await dayloftWindows()).toEqual([id]);
    await pressKeys(id, 'ctrl+q');
    expect((await first.exit).code).toBe(0);
  });

  test('runs without a reachable session bus, as a single process of its own', async () => {
    const app = launch([], { DBUS_SESSION_BUS_ADDRESS: `unix:path=${desktop.home.root}/no-bus` });
    const id = await mainWindow();
    expect((await geometry(id)).width).toBe(244);
    await pressKeys(id, 'ctrl+q');
    const { code, stderr } = await app.exit;
    expect(code).toBe(0);
    expect(stderr).not.toMatch(/dayloft:/);
  });

  test('without a display: status 101, one line on standard error, no window', async () => {
    const app = launch([], { DISPLAY: undefined, WAYLAND_DISPLAY: undefined });
    const { code, stderr } = await app.exit;
    expect(code).toBe(101);
    expect(stderr).toMatch(/^dayloft: running the application failed: [^\n]+\n$/);
  });
});
