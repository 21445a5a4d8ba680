import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import {
  clickAt,
  coloursShown,
  desktopFixture,
  geometry,
  mainWindow,
  meanColour,
  pressKeys,
  run,
  until,
  untilPageDrawn,
  webProcesses,
} from './support/desktop';

// How the shipped app sits on a Linux desktop, seen from outside as a person,
// a window manager and a screen reader see it: its icons, its first frames,
// its header bar and menu, its context menu and its width under a text scale.
const appId = 'tech.orchell.dayloft';

const desktop = desktopFixture();
const { accessibles, untilAccessible } = desktop;
const launch = (env: Record<string, string | undefined> = {}) => desktop.launch({ env });

/** Sizes of the images in the window's _NET_WM_ICON list, in the order given. */
async function iconSizes(id: string): Promise<string[]> {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_ICON'], { maxBuffer: 256 * 1024 * 1024 });
  return [...stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
}

describe('the window on the desktop', () => {
  // GDK sends X11 as many of the window's images, smallest first, as fit in
  // one request (256 KiB), which ends at 128 px; the window is given just
  // those. Larger icons reach docks through the installed theme icon.
  test('carries the bundle icon in every size X11 takes, and an icon installed in the theme under the app id wins', async () => {
    const first = launch();
    const id = await mainWindow();
    expect(await until('the window icon', async () => ((await iconSizes(id)).length ? iconSizes(id) : undefined))).toEqual([
      '16x16',
      '32x32',
      '64x64',
      '128x128',
    ]);
    await pressKeys(id, 'ctrl+q');
    expect((await first.exit).code).toBe(0);

    // A 48 px icon, a size the built-in list does not have, in the user's hicolor theme.
    const themed = join(desktop.home.env.XDG_DATA_HOME, 'icons/hicolor/48x48/apps');
    mkdirSync(themed, { recursive: true });
    await run('convert', ['-size', '48x48', 'xc:#ff0000', join(themed, `${appId}.png`)]);
    launch();
    const second = await mainWindow();
    expect(await until('the themed icon', async () => ((await iconSizes(second)).length ? iconSizes(second) : undefined))).toEqual([
      '48x48',
    ]);
  }, 120_000);

  test('is dark from its first frame: dark theme variant, and the page background before the page has drawn', async () => {
    const app = launch();
    // The page is held back: its web process is stopped as soon as it exists,
    // so the frames before the page are certainly there to be looked at,
    // however quickly the page would otherwise draw.
    const deadline = Date.now() + 90_000;
    let web: number | undefined;
    while (web === undefined && Date.now() < deadline) {
      web = webProcesses(app.child.pid!)[0];
      if (web === undefined) await new Promise((r) => setTimeout(r, 10));
    }
    expect(web, 'the web process').toBeDefined();
    process.kill(web!, 'SIGSTOP');
    let held = true;
    try {
      const id = await until('the window', async () => (await run('wmctrl', ['-l'])).stdout.match(/^(0x[0-9a-f]+)\s+\S+\s+\S+\s+Dayloft$/m)?.[1]);
      const { stdout: variant } = await run('xprop', ['-id', id, '_GTK_THEME_VARIANT']);
      expect(variant).toContain('"dark"');
      // Every frame from the window's first until the page shows its cards and
      // text: the content area is dark, the page's #0E0E0E (14), not the light
      // theme's grey (#F6F5F4, 246) nor the dark theme's (#353535, 53).
      const g = await geometry(id);
      const content = { ...g, y: g.y + 60, height: 400 };
      const before: number[][] = [];
      for (let i = 0; i < 3; i++) {
        expect(await coloursShown(content), 'nothing of the page yet').toBeLessThanOrEqual(16);
        before.push(await meanColour(content.x, content.y, content.width, content.height));
      }
      process.kill(web!, 'SIGCONT');
      held = false;
      const after: number[][] = [];
      await until(
        'the page to be drawn',
        async () => {
          after.push(await meanColour(content.x, content.y, content.width, content.height));
          return (await coloursShown(content)) > 16 ? true : undefined;
        },
        90_000,
      );
      for (const colour of [...before, ...after]) {
        for (const channel of colour) expect(channel).toBeLessThan(40);
      }
      // The header bar is dark too.
      for (const channel of await meanColour(g.x, g.y, g.width, 40)) expect(channel).toBeLessThan(80);
    } finally {
      if (held) process.kill(web!, 'SIGCONT');
    }
  }, 120_000);

  test('has a header bar titled "Dayloft" whose menu button holds the application menu; About opens', async () => {
    const app = launch();
    const id = await mainWindow();
    expect((await geometry(id)).width).toBe(244);
    const title = await untilAccessible('the header bar title', (a) => a.role === 'label' && a.name === 'Dayloft');
    expect(title.extents![1]).toBeLessThan(46);
    const button = await untilAccessible('the menu button', (a) => a.role === 'toggle button' && a.name === 'Main Menu');
    // The page's own buttons are there before the menu opens, so that only the menu's items are new after.
    await untilAccessible('the page', (a) => a.role === 'push button' && a.name === 'Add task', 90_000);
    const before = new Set((await accessibles()).map((a) => `${a.role}:${a.name}`));
    // The date header's day buttons reach the desktop's accessibility tree by name.
    expect([...before].filter((a) => /^push button:(Previous|Next) day$/.test(a))).toEqual(['push button:Previous day', 'push button:Next day']);
    await clickAt(button);
    await untilAccessible('the menu', (a) => a.name === 'Quit Dayloft');
    const items = (await accessibles())
      .filter((a) => /button|check box/.test(a.role) && !before.has(`${a.role}:${a.name}`))
      .map((a) => a.name);
    expect(items).toEqual(['Go to Today', 'About Dayloft', 'Export Plan…', 'Restore From File…', 'Calendars…', 'Export Schedule as Calendar…', 'Notify When a Block Starts', 'Close Window', 'Quit Dayloft']);

    await clickAt((await accessibles()).find((a) => a.name === 'About Dayloft')!);
    await until('the About dialog', async () => ((await run('wmctrl', ['-l'])).stdout.includes('About Dayloft') ? true : undefined));
    await run('wmctrl', ['-c', 'About Dayloft']);
    await clickAt((await accessibles()).find((a) => a.name === 'Main Menu')!);
    await clickAt(await untilAccessible('Quit', (a) => a.name === 'Quit Dayloft'));
    expect((await app.exit).code).toBe(0);
  }, 120_000);

  test('shows no context menu on the page, and only the editing items in a text field', async () => {
    launch();
    await mainWindow();
    const heading = await untilAccessible('the page', (a) => a.role === 'heading' && a.name === 'SCHEDULE', 90_000);
    const menus = async () => (await accessibles()).filter((a) => a.role === 'menu' || a.role === 'menu item');
    const addTask = await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task');
    await clickAt(heading, 3);
    // The web process handles the clicks in order. A menu for the heading
    // would be up before the next click, and take that click (the field would
    // not open), or come up after it and stay (seen below, or taking the right
    // click in the field, whose own menu would then never show).
    await clickAt(addTask);
    const field = await untilAccessible('the new task field', (a) => a.role === 'entry' && a.editable);
    expect(await menus()).toEqual([]);
    await run('xdotool', ['type', 'Buy milk']);
    await clickAt(field, 3);
    await untilAccessible('the context menu', (a) => a.role === 'menu item');
    expect((await menus()).filter((a) => a.role === 'menu item').map((a) => a.name)).toEqual(['Cut', 'Copy', 'Paste', 'Select All']);
  }, 150_000);

  test('the header bar\'s icons grow with the text scale as its title does', async () => {
    /** The width of what is drawn light inside `a` on the dark bar: the icon's glyph. */
    const glyphWidth = async (a: { extents: [number, number, number, number] | null }) => {
      const [x, y, w, h] = a.extents!;
      const { stdout } = await run('sh', ['-c', `import -window root png:- | convert png:- -crop ${w}x${h}+${x}+${y} +repage -colorspace gray -threshold 50% -trim -format %w info:`], {
        maxBuffer: 64 * 1024 * 1024,
      });
      return Number(stdout.trim());
    };
    const measure = async (scale: string) => {
      const app = launch({ GDK_DPI_SCALE: scale });
      await mainWindow();
      const title = await untilAccessible('the header bar title', (a) => a.role === 'label' && a.name === 'Dayloft');
      const menu = await untilAccessible('the menu button', (a) => a.role === 'toggle button' && a.name === 'Main Menu');
      const close = await untilAccessible('the close button', (a) => a.role === 'push button' && a.name === 'Close');
      await untilPageDrawn(await mainWindow());
      const shown = { title: title.extents![3], menu: await glyphWidth(menu), close: await glyphWidth(close) };
      app.child.kill('SIGTERM');
      await app.exit;
      return shown;
    };
    const plain = await measure('1');
    const large = await measure('1.5');
    const growth = large.title / plain.title;
    expect(growth).toBeGreaterThan(1.3);
    for (const icon of ['menu', 'close'] as const) {
      expect(plain[icon]).toBeGreaterThan(4);  // a glyph is measured at all
      expect(large[icon] / plain[icon], icon).toBeGreaterThan(growth * 0.85);
      expect(large[icon] / plain[icon], icon).toBeLessThan(growth * 1.15);
    }
  }, 150_000);

  test.each([
    ['GDK_DPI_SCALE=1.25', { GDK_DPI_SCALE: '1.25' }, 305],
    ['GDK_DPI_SCALE=1.5', { GDK_DPI_SCALE: '1.5' }, 366],
    ['GDK_SCALE=2 (twice the pixels, the same layout)', { GDK_SCALE: '2' }, 488],
  ])('with %s the window is as wide as the enlarged design and no narrower', async (_name, env, width) => {
    launch(env);
    const id = await mainWindow();
    expect((await geometry(id)).width).toBe(width);
    const { stdout: hints } = await run('xprop', ['-id', id, 'WM_NORMAL_HINTS']);
    expect(Number(/minimum size: (\d+) by/.exec(hints)![1])).toBe(width);
    await untilPageDrawn(id);
    // The design is shown whole: the schedule card sits inside the page's
    // viewport with as much room on its left as on its right (less the
    // vertical scroll bar), where a page cut off on the right has none there.
    const page = await untilAccessible('the page', (a) => a.role === 'document web', 60_000);
    const card = await untilAccessible('the schedule card', (a) => a.role === 'landmark' && a.name === 'SCHEDULE');
    const left = card.extents![0] - page.extents![0];
    const right = page.extents![0] + page.extents![2] - (card.extents![0] + card.extents![2]);
    expect(left).toBeGreaterThan(0);
    expect(Math.abs(left - right)).toBeLessThanOrEqual(6);
  }, 150_000);
});
