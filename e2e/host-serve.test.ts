import { execFile } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { promisify } from 'node:util';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { buildDir, hostBinary, startPageServer, type PageServer } from './support/server';

// The page directory that the build tree embedded, as recorded in its cache.
function distDir(): string {
  const cache = readFileSync(join(buildDir(), 'CMakeCache.txt'), 'utf8');
  const match = /^DAYLOFT_DIST_DIR:PATH=(.*)$/m.exec(cache);
  if (!match) throw new Error('DAYLOFT_DIST_DIR is not in the build tree cache');
  return match[1];
}

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const encodeKey = (key: string) => key.split('/').map(encodeURIComponent).join('/');

describe('dayloft-serve', () => {
  let server: PageServer;
  beforeAll(async () => {
    server = await startPageServer();
  });
  afterAll(async () => {
    await server?.stop();
  });

  test('serves every embedded file byte for byte under its key', async () => {
    const dist = distDir();
    const files = filesUnder(dist);
    expect(files.map((f) => relative(dist, f))).toContain('index.html');
    for (const file of files) {
      const key = '/' + relative(dist, file);
      const response = await fetch(new URL(encodeKey(key).slice(1), server.url));
      expect(response.status, key).toBe(200);
      expect(response.headers.get('access-control-allow-origin'), key).toBe('dayloft://localhost');
      expect(Buffer.from(await response.arrayBuffer()).equals(readFileSync(file)), key).toBe(true);
    }
  });

  test.each([
    ['', 'text/html', 'index.html'],
    ['index.html', 'text/html', 'index.html'],
    ['assets/', 'text/html', 'index.html'],
    ['planner/today', 'text/html', 'index.html'],
    ['og-image.png', 'image/png', 'og-image.png'],
    ['favicon.ico', 'image/vnd.microsoft.icon', 'favicon.ico'],
    ['placeholder.svg', 'image/svg+xml', 'placeholder.svg'],
    ['images/Mountains%20at%20Golden%20Hour.jpg', 'image/jpeg', 'images/Mountains at Golden Hour.jpg'],
  ])('GET /%s answers %s with %s', async (path, type, file) => {
    const response = await fetch(new URL(path, server.url));
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toBe(type);
    expect(Buffer.from(await response.arrayBuffer()).equals(readFileSync(join(distDir(), file)))).toBe(true);
  });

  test('the script and stylesheet the document names are served with script and style types', async () => {
    const html = await (await fetch(server.url)).text();
    const script = /<script type="module" crossorigin src="([^"]+)"/.exec(html)?.[1];
    const style = /<link rel="stylesheet" crossorigin href="([^"]+)"/.exec(html)?.[1];
    expect(script).toMatch(/^\/assets\/.+\.js$/);
    const js = await fetch(new URL(script!.slice(1) + '?v=1#x', server.url));
    expect(js.headers.get('content-type')).toBe('text/javascript');
    if (style) {
      const css = await fetch(new URL(style.slice(1), server.url));
      expect(css.headers.get('content-type')).toBe('text/css');
    }
  });
});

describe('dayloft-serve command line', () => {
  test.each([
    [['--port', '99999'], /port 99999 is out of range \(0 to 65535\)/],
    [['--port', '-1'], /port -1 is out of range/],
    [['--port', 'eighty'], /Cannot parse integer value .eighty. for --port/],
    [['--port'], /Missing argument for --port/],
    [['--colour'], /Unknown option --colour/],
    [['stray'], /unexpected argument "stray"/],
  ])('%j is refused with status 2 and a reason, before listening', async (args, reason) => {
    const failure = await promisify(execFile)(hostBinary('dayloft-serve'), args, { timeout: 10_000 }).then(
      () => undefined,
      (error: { code: number; stdout: string; stderr: string }) => error,
    );
    expect(failure?.code).toBe(2);
    expect(failure?.stdout).toBe('');
    expect(failure?.stderr).toMatch(reason);
  });
});
