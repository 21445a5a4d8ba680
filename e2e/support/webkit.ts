import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll } from 'vitest';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { PLAIN_PATH, selectors, writeSeed, type SeedBlock, type SeedTask } from './planner';
import { hostBinary } from './server';

export const APP_ORIGIN = 'dayloft://localhost';
export const APP_URL = `${APP_ORIGIN}/`;

function exited(child: ChildProcess): boolean {
  return child.exitCode !== null || child.signalCode !== null;
}

export function stopChild(child: ChildProcess, signal: NodeJS.Signals = 'SIGTERM'): Promise<void> {
  if (exited(child)) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill(signal);
  });
}

/** A free TCP port on the loopback interface. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

/**
 * Fresh per-test XDG folders, so that the app's stored data starts empty and
 * nothing is written into the user's own folders.
 */
export interface TempHome {
  root: string;
  env: Record<string, string>;
  remove(): void;
}

export function tempHome(): TempHome {
  const root = mkdtempSync(join(tmpdir(), 'dayloft-e2e-'));
  mkdirSync(join(root, 'runtime'), { mode: 0o700 });
  return {
    root,
    env: {
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CACHE_HOME: join(root, 'cache'),
      XDG_CONFIG_HOME: join(root, 'config'),
      XDG_RUNTIME_DIR: join(root, 'runtime'),
    },
    // WebKit's helper processes may still be writing their cache for a moment
    // after the app has exited. Leftovers in the temporary folder are not what
    // any test is about, so a folder that will not go only gets a warning.
    // Node waits retryDelay × n before the n-th retry: 8 retries wait 3.6 s in
    // all (50 waited 127 s, longer than a test hook may take).
    remove: () => {
      try {
        rmSync(root, { recursive: true, force: true, maxRetries: 8, retryDelay: 100 });
      } catch (error) {
        console.warn(`could not remove ${root}:`, error);
      }
    },
  };
}

/**
 * A private D-Bus session bus. The app is a single-instance desktop
 * application that registers its identifier on the session bus; without a bus
 * in the environment GLib would start one through X11 autolaunch that outlives
 * the test. A private bus per test keeps tests apart and leaves nothing behind.
 */
export interface SessionBus {
  address: string;
  stop(): Promise<void>;
}

export async function startSessionBus(args: string[] = ['--session'], env: Record<string, string> = {}): Promise<SessionBus> {
  // Services the bus starts (the accessibility bus among them) get `env`.
  const child = spawn('dbus-daemon', [...args, '--nofork', '--print-address=1', '--nosyslog'], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const lines = createInterface({ input: child.stdout! });
  const address = await new Promise<string>((resolve, reject) => {
    lines.once('line', (line) => resolve(line.trim()));
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
  });
  lines.close();
  return { address, stop: () => stopChild(child) };
}

async function waitForDriver(url: string, driver: ChildProcess): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    if (exited(driver)) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start listening within 15 s');
}

export interface WebKitSession {
  driver: WebDriver;
  /** The temporary XDG folders the app's data lives in. */
  home: TempHome;
  stop(): Promise<void>;
}

export interface WebKitSessionOptions {
  /** Reuse these folders (for a restart with the same stored data); removed by the caller. */
  home?: TempHome;
  /** Run the app on this session bus (with services of the test's own on it); stopped by the caller. */
  bus?: SessionBus;
  /** Added to the app's environment (the accessibility bus of a test's own, for one). */
  env?: Record<string, string>;
}

/**
 * Starts the test-only automation build of the app under WebKitWebDriver and
 * returns a WebDriver session whose window shows the app's page in WebKit.
 */
export async function startWebKitSession(options: WebKitSessionOptions = {}): Promise<WebKitSession> {
  const binary = hostBinary('dayloft-automation');
  const ownHome = !options.home;
  const home = options.home ?? tempHome();
  const ownBus = !options.bus;
  const bus = options.bus ?? (await startSessionBus());
  const port = await freePort();
  const driverProcess = spawn(process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address, ...options.env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driverProcess.stderr!.on('data', (chunk) => (driverLog += chunk));
  const url = `http://127.0.0.1:${port}`;
  const cleanup = async () => {
    await stopChild(driverProcess);
    if (ownBus) await bus.stop();
    if (ownHome) home.remove();
  };
  try {
    await waitForDriver(url, driverProcess);
    const capabilities = {
      'webkitgtk:browserOptions': { binary, args: [] as string[] },
    };
    const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    // The window opens on the app's page; wait until the page's script has run.
    if (!(await driver.getCurrentUrl()).startsWith(APP_ORIGIN)) await driver.get(APP_URL);
    await driver.wait(async () => (await driver.executeScript('return document.readyState')) === 'complete', 15_000);
    return {
      driver,
      home,
      stop: async () => {
        try {
          await driver.quit();
        } finally {
          await cleanup();
        }
      },
    };
  } catch (error) {
    await cleanup();
    throw new Error(`${(error as Error).message}\n${driverLog}`, { cause: error });
  }
}

/**
 * Waits until `readyScript` returns true in a freshly loaded document. A
 * script that runs while the old document unloads fails with a WebDriver
 * error; that only means the new document is not there yet, so it is tried
 * again until the time is up.
 */
export async function waitForDocument(driver: WebDriver, readyScript: string, timeout = 10_000, what = 'the new document'): Promise<void> {
  await driver.wait(
    async () => {
      try {
        return (await driver.executeScript(readyScript)) === true;
      } catch {
        return false;
      }
    },
    timeout,
    `waiting for ${what}`,
  );
}

/**
 * Leaves the current document for `path` and waits until the new one answers
 * `readyScript` (an expression) with true. The navigation is left to a timer
 * so that the script returns before the page unloads.
 */
export async function openPath(driver: WebDriver, path: string, readyScript: string, timeout = 10_000): Promise<void> {
  await driver.executeScript('window.__stale = true; const to = arguments[0]; setTimeout(() => { location.href = to; }, 0);', path);
  await waitForDocument(driver, `return !window.__stale && document.readyState === "complete" && (${readyScript})`, timeout);
}

/**
 * Runs `script` on a page without the planner, then opens `path` until it
 * answers `readyScript`: a planner page writes its lists as loaded once it has
 * been drawn, which can come after a write made right after its load. The
 * script is asynchronous: it calls its last argument when it is done.
 */
export async function writeStorageAndOpen(
  driver: WebDriver,
  script: string,
  args: unknown[],
  path: string,
  readyScript: string,
  timeout = 10_000,
): Promise<void> {
  await openPath(driver, PLAIN_PATH, 'true', timeout);
  await driver.executeAsyncScript(script, ...args);
  await openPath(driver, path, readyScript, timeout);
}

/** The ready check of a planner page: its root holds what the page draws. */
export const PAGE_DRAWN = 'document.getElementById("root").childElementCount > 0';

/** Clears local storage, writes `storage`, and loads `path` afresh (a new document and a new store). */
export async function openWithStorage(
  driver: WebDriver,
  path = '/',
  storage: Record<string, string> = {},
  timeout = 10_000,
): Promise<void> {
  await writeStorageAndOpen(
    driver,
    'localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v); arguments[1]();',
    [storage],
    path,
    PAGE_DRAWN,
    timeout,
  );
}

/** The WebDriver session a test file's tests share, and a script runner on it. */
export interface FileSession {
  readonly driver: WebDriver;
  js<T>(script: string, ...args: unknown[]): Promise<T>;
}

/**
 * One session of the automation build for the tests of a file: started
 * before the first, stopped after the last.
 */
export function webKitSessionPerFile(): FileSession {
  let session: WebKitSession | undefined;
  beforeAll(async () => {
    session = await startWebKitSession();
  }, 60_000);
  afterAll(async () => {
    await session?.stop();
  });
  const driver = () => {
    if (!session) throw new Error('the WebKit session is used outside its tests');
    return session.driver;
  };
  return {
    get driver() {
      return driver();
    },
    js: <T>(script: string, ...args: unknown[]) => driver().executeScript(script, ...args) as Promise<T>,
  };
}

/** Replaces the stored lists with `tasks` and `blocks` and opens the planner on them, until it shows its schedule. */
export async function seedAndOpen(driver: WebDriver, tasks: SeedTask[], blocks: SeedBlock[] = [], timeout = 10_000): Promise<void> {
  await writeStorageAndOpen(driver, `(${writeSeed.toString()})(arguments[0]); arguments[1]();`, [{ tasks, blocks }], '/', `!!document.querySelector(${JSON.stringify(selectors.slot('20:00'))})`, timeout);
}
