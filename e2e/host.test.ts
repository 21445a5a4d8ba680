import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { promisify } from 'node:util';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { hostBinary } from './support/server';
import { startSessionBus, stopChild, tempHome, type SessionBus, type TempHome } from './support/webkit';

// The shipped executable in a real X session (the DISPLAY of the environment,
// with a window manager): window, placement, drawing, and how the process ends.
const run = promisify(execFile);

interface Geometry {
  x: number; // the client area's absolute position
  y: number;
  frameX: number; // the frame's, i.e. the window's top-left corner
  frameY: number;
  width: number;
  height: number;
}

interface App {
  child: ChildProcess;
  exit: Promise<{ code: number | null; stderr: string }>;
}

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

function launch(args: string[] = [], env: Record<string, string | undefined> = {}): App {
  const child = spawn(hostBinary('dayloft'), args, {
    env: { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  started.push(child);
  let stderr = '';
  child.stderr!.on('data', (chunk) => (stderr += chunk));
  const exit = new Promise<{ code: number | null; stderr: string }>((resolve) =>
    child.once('exit', (code) => resolve({ code, stderr })),
  );
  return { child, exit };
}

async function until<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Managed windows titled exactly "Dayloft", as the window manager lists them. */
async function dayloftWindows(): Promise<string[]> {
  const { stdout } = await run('wmctrl', ['-l']);
  return stdout
    .split('\n')
    .map((line) => line.split(/\s+/))
    .filter((parts) => parts.slice(3).join(' ') === 'Dayloft')
    .map((parts) => parts[0]);
}

async function mainWindow(): Promise<string> {
  return until('the Dayloft window', async () => (await dayloftWindows())[0]);
}

async function geometry(id: string): Promise<Geometry> {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(stdout)![1]);
  const x = field('Absolute upper-left X');
  const y = field('Absolute upper-left Y');
  return {
    x,
    y,
    frameX: x - field('Relative upper-left X'),
    frameY: y - field('Relative upper-left Y'),
    width: field('Width'),
    height: field('Height'),
  };
}

async function screenHeight(): Promise<number> {
  const { stdout } = await run('xwininfo', ['-root']);
  return Number(/Height:\s+(\d+)/.exec(stdout)![1]);
}

/** Number of distinct colours in the window's content area on screen. */
async function coloursShown(g: Geometry): Promise<number> {
  const { stdout } = await run(
    'sh',
    ['-c', `import -window root png:- | convert png:- -crop ${g.width}x${Math.min(g.height, 600)}+${g.x}+${g.y} -format %k info:`],
    { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 },
  );
  return Number(stdout.trim());
}

async function pressKeys(id: string, keys: string): Promise<void> {
  await run('xdotool', ['windowactivate', '--sync', String(Number(id)), 'key', '--clearmodifiers', keys]);
}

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
    // An empty web view is one flat colour; the page draws cards and text.
    await until('the page to be drawn', async () => ((await coloursShown(g)) > 16 ? true : undefined), 45_000);
    expect(await dayloftWindows()).toHaveLength(1);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });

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
    const app = launch(['--display=:0', '--name=Other', '--gapplication-service', 'dayloft://localhost/elsewhere', '-v']);
    const id = await mainWindow();
    const g = await geometry(id);
    expect(g.width).toBe(244);
    expect([g.frameX, g.frameY]).toEqual([0, 0]);
    await until('the page to be drawn', async () => ((await coloursShown(g)) > 16 ? true : undefined), 45_000);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });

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
    const app = launch([], { DBUS_SESSION_BUS_ADDRESS: `unix:path=${home.root}/no-bus` });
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
