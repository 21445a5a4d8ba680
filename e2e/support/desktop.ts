import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterEach, beforeEach } from 'vitest';
import { hostBinary } from './server';
import { startSessionBus, stopChild, tempHome, type SessionBus, type TempHome } from './webkit';

// The app's real window in an X session (the DISPLAY of the environment, with
// a window manager), seen the way a person sees it: through the window
// manager's list, the window's geometry and the pixels on screen.
export const run = promisify(execFile);
const atspiScript = join(dirname(fileURLToPath(import.meta.url)), 'atspi.py');

export interface Geometry {
  x: number; // the client area's absolute position
  y: number;
  frameX: number; // the frame's, i.e. the window's top-left corner
  frameY: number;
  width: number;
  height: number;
}

export interface App {
  child: ChildProcess;
  exit: Promise<{ code: number | null; stderr: string }>;
}

/** Starts an executable of the app with the given environment, collecting its standard error. */
export function launchApp(binary: string, args: string[], env: Record<string, string | undefined>): App {
  const child = spawn(binary, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (chunk) => (stderr += chunk));
  const exit = new Promise<{ code: number | null; stderr: string }>((resolve) =>
    child.once('exit', (code) => resolve({ code, stderr })),
  );
  return { child, exit };
}

export async function until<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Managed windows titled exactly "Dayloft", as the window manager lists them. */
export async function dayloftWindows(): Promise<string[]> {
  const { stdout } = await run('wmctrl', ['-l']);
  return stdout
    .split('\n')
    .map((line) => line.split(/\s+/))
    .filter((parts) => parts.slice(3).join(' ') === 'Dayloft')
    .map((parts) => parts[0]);
}

export async function mainWindow(): Promise<string> {
  return until('the Dayloft window', async () => (await dayloftWindows())[0]);
}

export async function geometry(id: string): Promise<Geometry> {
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

export async function screenHeight(): Promise<number> {
  const { stdout } = await run('xwininfo', ['-root']);
  return Number(/Height:\s+(\d+)/.exec(stdout)![1]);
}

/** ImageMagick's `-format` answer for `height` rows of the content area from `top`. */
async function screenFigure(g: Geometry, format: string, top = 0, height = Math.min(g.height, 600)): Promise<string> {
  const { stdout } = await run(
    'sh',
    ['-c', `import -window root png:- | convert png:- -crop ${g.width}x${height}+${g.x}+${g.y + top} -format '${format}' info:`],
    { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 },
  );
  return stdout.trim();
}

/** Number of distinct colours in the window's content area on screen. */
export async function coloursShown(g: Geometry): Promise<number> {
  return Number(await screenFigure(g, '%k'));
}

/** Waits until the window shows the planner: an empty web view is one flat colour, the page draws cards and text. */
export async function untilPageDrawn(id: string, timeoutMs = 90_000): Promise<void> {
  const g = await geometry(id);
  await until('the page to be drawn', async () => ((await coloursShown(g)) > 16 ? true : undefined), timeoutMs);
}

export async function pressKeys(id: string, keys: string): Promise<void> {
  await run('xdotool', ['windowactivate', '--sync', String(Number(id)), 'key', '--clearmodifiers', keys]);
}

export interface Accessible {
  role: string;
  name: string;
  /** What the object is described by (a dialog's aria-describedby text, for one). */
  description: string;
  /** The object's own text, for objects that have text ("" for others). */
  text: string;
  checked: boolean;
  editable: boolean;
  focused: boolean;
  extents: [number, number, number, number] | null;
}

/**
 * The app's accessible objects that are showing, as the accessibility bus of
 * the session at `busAddress` lists them (or the one at `a11yAddress`, when given).
 */
export async function accessibleTree(busAddress: string, a11yAddress?: string): Promise<Accessible[]> {
  const { stdout } = await run('/usr/bin/python3', [atspiScript, 'dayloft'], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress, ...(a11yAddress ? { AT_SPI_BUS_ADDRESS: a11yAddress } : {}) },
    maxBuffer: 16 * 1024 * 1024,
  });
  return stdout
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as Accessible);
}

export async function clickAt(a: Accessible, button = 1): Promise<void> {
  const [x, y, w, h] = a.extents!;
  await run('xdotool', ['mousemove', String(x + Math.floor(w / 2)), String(y + Math.floor(h / 2)), 'click', String(button)]);
}

/** Mean of each colour channel (0-255) over a region of the screen. */
export async function meanColour(x: number, y: number, width: number, height: number): Promise<number[]> {
  const { stdout } = await run(
    'sh',
    [
      '-c',
      `import -window root png:- | convert png:- -crop ${width}x${height}+${x}+${y} -format '%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]' info:`,
    ],
    { maxBuffer: 64 * 1024 * 1024 },
  );
  return stdout.trim().split(' ').map(Number);
}

/**
 * Process ids of the running processes below `pid` (children, their
 * children, ...) whose command name is `name`, as the kernel keeps it: cut to
 * 15 characters.
 */
export function descendants(pid: number, name: string): number[] {
  const children = new Map<number, number[]>();
  const names = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
    const close = stat.lastIndexOf(')');
    const [state, parent] = stat.slice(close + 2).split(' ');
    // One that has ended but is not yet reaped (a zombie) runs no more.
    if (state !== 'Z') names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
    children.set(Number(parent), [...(children.get(Number(parent)) ?? []), Number(entry)]);
  }
  const found: number[] = [];
  const queue = [...(children.get(pid) ?? [])];
  while (queue.length) {
    const next = queue.shift()!;
    if (names.get(next) === name) found.push(next);
    queue.push(...(children.get(next) ?? []));
  }
  return found;
}

/** The WebKit web processes that draw the pages of the app process `pid`. */
export const webProcesses = (pid: number) => descendants(pid, 'WebKitWebProcess'.slice(0, 15));

export interface LaunchOptions {
  /** Which executable of the build: the shipped one unless named. */
  binary?: string;
  args?: string[];
  /** Added to (or, set to undefined, taken from) the test's environment. */
  env?: Record<string, string | undefined>;
}

/** What each window test runs in: folders and a session bus of its own, and the app's processes it started. */
export interface DesktopFixture {
  readonly home: TempHome;
  readonly bus: SessionBus;
  /** The accessibility bus that belongs to `bus`. */
  readonly a11yAddress: string;
  /** Starts an executable of the app in this test's folders and on its bus; it is killed after the test. */
  launch(options?: LaunchOptions): App;
  /** Runs `cleanup` after the test, once the app's processes are gone and before its folders are removed. */
  afterApps(cleanup: () => Promise<unknown>): void;
  /** The app's accessible objects that are showing, read over this test's bus. */
  accessibles(): Promise<Accessible[]>;
  /** Waits for a showing accessible object that `match` accepts. */
  untilAccessible(what: string, match: (a: Accessible) => boolean, timeoutMs?: number): Promise<Accessible>;
}

/**
 * Sets up each test of the calling file with fresh XDG folders and a private
 * session bus, and after it kills what the test started, so that no window,
 * bus or stored data outlives its test.
 */
export function desktopFixture(): DesktopFixture {
  let home: TempHome | undefined;
  let bus: SessionBus | undefined;
  let a11yAddress: string | undefined;
  const started: ChildProcess[] = [];
  const cleanups: (() => Promise<unknown>)[] = [];

  beforeEach(async () => {
    home = tempHome();
    // The accessibility bus is found through the X display before the session
    // bus, so a test's app and reader could reach the previous test's while it
    // is going away. Each test names its own to both, and the launcher's
    // socket lies in the test's runtime folder rather than one per display.
    bus = await startSessionBus(['--session'], home.env);
    const { stdout } = await run('gdbus', [
      'call', '--address', bus.address, '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
      '--method', 'org.a11y.Bus.GetAddress',
    ]);
    a11yAddress = /'([^']+)'/.exec(stdout)![1];
  });

  afterEach(async () => {
    for (const child of started.splice(0)) await stopChild(child, 'SIGKILL');
    await bus?.stop();
    for (const cleanup of cleanups.splice(0)) await cleanup();
    home?.remove();
    home = bus = a11yAddress = undefined;
  });

  const fixture: DesktopFixture = {
    get home() {
      if (!home) throw new Error('the desktop fixture is set up for each test only');
      return home;
    },
    get bus() {
      if (!bus) throw new Error('the desktop fixture is set up for each test only');
      return bus;
    },
    get a11yAddress() {
      if (!a11yAddress) throw new Error('the desktop fixture is set up for each test only');
      return a11yAddress;
    },
    launch({ binary = 'dayloft', args = [], env = {} } = {}) {
      const app = launchApp(hostBinary(binary), args, {
        ...process.env,
        ...fixture.home.env,
        DBUS_SESSION_BUS_ADDRESS: fixture.bus.address,
        AT_SPI_BUS_ADDRESS: fixture.a11yAddress,
        ...env,
      });
      started.push(app.child);
      return app;
    },
    afterApps(cleanup) {
      cleanups.push(cleanup);
    },
    accessibles: () => accessibleTree(fixture.bus.address, fixture.a11yAddress),
    untilAccessible: (what, match, timeoutMs = 30_000) =>
      until(what, async () => (await fixture.accessibles()).find(match), timeoutMs),
  };
  return fixture;
}
