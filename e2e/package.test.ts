import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { geometry, launchApp, mainWindow, pressKeys, run, untilPageDrawn } from './support/desktop';
import { buildDir } from './support/server';
import { startSessionBus, stopChild, tempHome } from './support/webkit';

// What a user installs: `cmake --install` of the build tree, and the Debian
// package made from it, unpacked without touching the system.
const appId = 'tech.orchell.dayloft';
const iconSizes = [16, 24, 32, 48, 64, 128, 256, 512];

/** What is installed under the prefix: the app and its desktop files, never a test-only build. */
const installedFiles = [
  'bin/dayloft',
  `share/applications/${appId}.desktop`,
  'share/doc/dayloft/changelog.gz',
  'share/doc/dayloft/copyright',
  ...iconSizes.map((s) => `share/icons/hicolor/${s}x${s}/apps/${appId}.png`),
  'share/man/man1/dayloft.1.gz',
  `share/metainfo/${appId}.metainfo.xml`,
].sort();

const scratch: string[] = [];
function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'dayloft-package-'));
  scratch.push(dir);
  return dir;
}
afterAll(() => {
  for (const dir of scratch.splice(0)) rmSync(dir, { recursive: true, force: true });
});

function filesUnder(root: string): string[] {
  return readdirSync(root, { recursive: true, encoding: 'utf8' })
    .filter((p) => statSync(join(root, p)).isFile())
    .sort();
}

/** Width and height from a PNG's header chunk. */
function pngSize(path: string): [number, number] {
  const bytes = readFileSync(path);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

/** The keys of the launcher entry's [Desktop Entry] group. */
function desktopEntry(path: string): Record<string, string> {
  const entries = readFileSync(path, 'utf8')
    .split('\n')
    .filter((line) => line.includes('=') && !line.startsWith('#'))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]);
  return Object.fromEntries(entries);
}

describe('cmake --install', () => {
  test('installs the app, its launcher entry, AppStream data, icons and manual under the prefix inside DESTDIR', async () => {
    const destdir = tempDir();
    await run('cmake', ['--install', buildDir(), '--prefix', '/opt/dayloft'], { env: { ...process.env, DESTDIR: destdir } });
    const prefix = join(destdir, 'opt/dayloft');
    expect(filesUnder(destdir).map((p) => relative('opt/dayloft', p))).toEqual(installedFiles);
    for (const size of iconSizes) {
      expect(pngSize(join(prefix, `share/icons/hicolor/${size}x${size}/apps/${appId}.png`))).toEqual([size, size]);
    }
    expect(statSync(join(prefix, 'bin/dayloft')).mode & 0o111).toBe(0o111);

    // The validators exit non-zero on any error (execFile rejects then).
    await run('desktop-file-validate', [join(prefix, `share/applications/${appId}.desktop`)]);
    await run('appstreamcli', ['validate', '--no-net', join(prefix, `share/metainfo/${appId}.metainfo.xml`)]);
    const entry = desktopEntry(join(prefix, `share/applications/${appId}.desktop`));
    expect(entry).toMatchObject({ Name: 'Dayloft', Exec: 'dayloft', Icon: appId, Type: 'Application' });
    expect(entry.Comment).toMatch(/^[^\n]{10,80}$/);
    const metainfo = readFileSync(join(prefix, `share/metainfo/${appId}.metainfo.xml`), 'utf8');
    expect(metainfo).toContain(`<id>${appId}</id>`);
    expect(metainfo).toContain(`<launchable type="desktop-id">${appId}.desktop</launchable>`);
    expect(metainfo).toMatch(/<release version="0\.1\.3" date="\d{4}-\d{2}-\d{2}"\/>/);
    expect(metainfo).toContain('<project_license>MIT</project_license>');
    // The app's own licence, and every library the page embeds from package.json's dependencies.
    const copyright = readFileSync(join(prefix, 'share/doc/dayloft/copyright'), 'utf8');
    expect(copyright).toMatch(/^Files: \*\nCopyright: .+\nLicense: Expat$/m);
    const pkg = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')) as { dependencies: Record<string, string> };
    const embedded = Object.entries(pkg.dependencies).map(([name, range]) => /^npm:(@?[^@]+)@/.exec(range)?.[1] ?? name);
    for (const name of embedded) expect(copyright).toContain(`node_modules/${name}/*`);
    // Every library the executable links, by the project that makes it (the
    // About dialog's list is checked against the same file by the host's tests).
    const linked = (await run('readelf', ['-d', join(prefix, 'bin/dayloft')])).stdout;
    const sonames = [...linked.matchAll(/\(NEEDED\)\s+Shared library: \[(.+?)\]/g)].map((m) => m[1]);
    expect(sonames.length).toBeGreaterThan(0);
    const toolchain = /^(libc|libm|libstdc\+\+|libgcc_s)\.so/;
    const project: [RegExp, string][] = [
      [/^lib(gtk|gdk)-3\.so/, 'GTK 3'],
      [/^lib(webkit2gtk|javascriptcoregtk)-4\.1\.so/, 'WebKitGTK'],
      [/^libsoup-3\.0\.so/, 'libsoup 3'],
      [/^lib(glib|gio|gobject)-2\.0\.so/, 'GLib'],
      [/^libpango-1\.0\.so/, 'Pango'],
      [/^libgdk_pixbuf-2\.0\.so/, 'GDK-Pixbuf'],
      [/^libatk-1\.0\.so/, 'ATK'],
      [/^libical\.so/, 'libical'],
      [/^libbrotli(dec|common)\.so/, 'Brotli'],
    ];
    for (const soname of sonames.filter((name) => !toolchain.test(name))) {
      const name = project.find(([pattern]) => pattern.test(soname))?.[1];
      expect(name, `${soname} is linked: name its project in the copyright file, the credits and this table`).toBeDefined();
      expect(copyright).toMatch(new RegExp(`^  ${name}: `, 'm'));
    }
  });
});

describe('the Debian package', () => {
  let deb: string;
  let arch: string;

  beforeAll(async () => {
    const out = tempDir();
    await run('cpack', ['--config', join(buildDir(), 'CPackConfig.cmake'), '-B', out]);
    arch = (await run('dpkg', ['--print-architecture'])).stdout.trim();
    deb = join(out, `dayloft_0.1.3_${arch}.deb`);
  }, 300_000);

  test('is named and described as the app, and depends on the GTK and WebKitGTK runtime libraries only', async () => {
    const field = async (name: string) => (await run('dpkg-deb', ['--field', deb, name])).stdout.trim();
    expect(await field('Package')).toBe('dayloft');
    expect(await field('Version')).toBe('0.1.3');
    expect(await field('Architecture')).toBe(arch);
    expect(await field('Maintainer')).toMatch(/^.+ <[^@\s]+@[^@\s]+>$/);
    expect(await field('Description')).toMatch(/^\S.*\n .+/);
    const depends = (await field('Depends')).split(/,\s*/).map((d) => d.split(' ')[0]);
    expect(depends).toEqual(expect.arrayContaining(['libgtk-3-0', 'libwebkit2gtk-4.1-0']));
    expect(depends.filter((d) => d.endsWith('-dev'))).toEqual([]);
  });

  test('lintian reports no errors', async () => {
    // --fail-on error: warnings are listed but do not fail.
    const { stdout } = await run('lintian', ['--fail-on', 'error', deb], { maxBuffer: 16 * 1024 * 1024 });
    expect(stdout).not.toMatch(/^E: /m);
  }, 180_000);

  test('unpacked, holds the installed files under /usr, and its executable shows the planner', async () => {
    const root = tempDir();
    await run('dpkg-deb', ['-x', deb, root]);
    expect(filesUnder(join(root, 'usr'))).toEqual(installedFiles);

    const home = tempHome();
    const bus = await startSessionBus();
    const app = launchApp(join(root, 'usr/bin/dayloft'), [], {
      ...process.env,
      ...home.env,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    });
    try {
      const id = await mainWindow();
      expect((await geometry(id)).width).toBe(244);
      await untilPageDrawn(id);
      // Docks group the running window under the launcher entry by its class.
      const { stdout } = await run('xprop', ['-id', id, 'WM_CLASS']);
      const wmClass = /"([^"]*)", "([^"]*)"/.exec(stdout)![2];
      expect(desktopEntry(join(root, `usr/share/applications/${appId}.desktop`)).StartupWMClass).toBe(wmClass);
      await pressKeys(id, 'ctrl+q');
      expect((await app.exit).code).toBe(0);
    } finally {
      await stopChild(app.child, 'SIGKILL');
      await bus.stop();
      home.remove();
    }
  }, 120_000);
});
