import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

/**
 * The CMake build tree whose binaries the end-to-end tests use: the checkout's
 * own `build/` (where scripts/build.sh puts it), unless DAYLOFT_BUILD_DIR names
 * another one.
 */
export function buildDir(): string {
  return process.env.DAYLOFT_BUILD_DIR ?? resolve(dirname(fileURLToPath(import.meta.url)), '../../build');
}

/** Path of a binary built under host/ in the build tree; throws if it has not been built. */
export function hostBinary(name: string): string {
  const path = join(buildDir(), 'host', name);
  if (!existsSync(path)) {
    throw new Error(`${path} does not exist: build the host first (cmake --build ${buildDir()})`);
  }
  return path;
}

export interface PageServer {
  /** Base address with a trailing slash, e.g. "http://127.0.0.1:41234/". */
  url: string;
  stop(): Promise<void>;
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

/**
 * Serves the page embedded in the build tree's host on a free loopback port,
 * through the same request resolver as the app's window: the same bytes, the
 * same fallbacks (any unknown path gets the document) and the same content types.
 */
export async function startPageServer(options: { calendarFixtures?: string } = {}): Promise<PageServer> {
  // The page's request for a day's events is answered from `calendarFixtures`
  // (one YYYY-MM-DD.json per day), as the app answers it from its calendars.
  const args = ['--port', '0', ...(options.calendarFixtures ? ['--calendar-fixtures', options.calendarFixtures] : [])];
  const child = spawn(hostBinary('dayloft-serve'), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (chunk) => (stderr += chunk));
  const lines = createInterface({ input: child.stdout! });
  const url = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('dayloft-serve did not report its address within 10 s')), 10_000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`dayloft-serve exited with ${code} before listening: ${stderr.trim()}`));
    });
  });
  lines.close();
  return { url, stop: () => stopChild(child) };
}
