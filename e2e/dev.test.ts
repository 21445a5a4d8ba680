import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { afterEach, beforeEach, expect, test } from 'vitest';
import {
  accessibleTree,
  clickAt,
  geometry,
  launchApp,
  mainWindow,
  meanColour,
  until,
  untilPageDrawn,
  type Accessible,
} from './support/desktop';
import { hostBinary } from './support/server';
import { startSessionBus, stopChild, tempHome, type SessionBus, type TempHome } from './support/webkit';

// The development loop: Vite's dev server with the project's own settings and
// the host's development build showing it. An edit of a page file reaches the
// open window through hot module replacement, with no reload and no restart.
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const stylesheet = join(root, 'page/theme/theme.css');

let home: TempHome;
let bus: SessionBus;

beforeEach(async () => {
  home = tempHome();
  bus = await startSessionBus();
});

afterEach(async () => {
  await bus.stop();
  home.remove();
});

test('an edit of the page\'s stylesheet shows in the open window without a reload', async () => {
  const original = readFileSync(stylesheet, 'utf8');
  expect(original).toContain('--color-page: #0e0e0e;');
  const server = await createServer({ configFile: join(root, 'vite.config.ts'), logLevel: 'warn' });
  await server.listen();
  const app = launchApp(hostBinary('dayloft-dev'), [], {
    ...process.env,
    ...home.env,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
  });
  const untilAccessible = (what: string, match: (a: Accessible) => boolean) =>
    until(what, async () => (await accessibleTree(bus.address)).find(match), 60_000);
  try {
    const id = await mainWindow();
    await untilPageDrawn(id);
    // An open task field: a reload of the page would close it.
    await clickAt(await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task'));
    await untilAccessible('the new task field', (a) => a.role === 'entry' && a.editable);

    // The page's own background shows in the margin left of the cards.
    const g = await geometry(id);
    const blue = async () => (await meanColour(g.x + 1, g.y + 60, 5, 400))[2];
    expect(await blue()).toBeLessThan(40);
    writeFileSync(stylesheet, original.replace('--color-page: #0e0e0e;', '--color-page: #2040c0;'));
    await until('the new background', async () => ((await blue()) > 100 ? true : undefined), 60_000);

    expect((await accessibleTree(bus.address)).some((a) => a.role === 'entry' && a.editable)).toBe(true);
    expect(app.child.exitCode).toBeNull();
  } finally {
    writeFileSync(stylesheet, original);
    await stopChild(app.child);
    await server.close();
  }
}, 180_000);
