// The user's calendars in the real app, read through the accessibility bus as
// a screen reader would: a run killed while it reads a calendar, and the
// next start that reads nothing until told to; a calendar too costly to read
// beside working ones, a day with more meetings than the page takes, and a
// subscription whose server stops answering with a calendar; the Calendars
// window's count of the displayed day's events, a calendar added through its
// Add File…, and Escape.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import { activateAction, answerFileChoosers, APP_ID } from './support/menu';
import { clickAt, desktopFixture, mainWindow, pressKeys, run, until, type App } from './support/desktop';

const desktop = desktopFixture();
const { accessibles, untilAccessible } = desktop;
const FIXTURES = join(import.meta.dirname, 'fixtures/calendars');
// every-day.ics: a meeting every day at 10:00, in local time.
const REVIEW = 'Meeting, Design review, 10 - 10:30AM';

const day = (d: Date) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`;
const calendar = (events: string) => `BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dayloft tests//EN\r\n${events}END:VCALENDAR\r\n`;
const event = (uid: string, title: string, start: string, extra = '') =>
  `BEGIN:VEVENT\r\nUID:${uid}\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:${start}\r\nDURATION:PT30M\r\nSUMMARY:${title}\r\n${extra}END:VEVENT\r\n`;

interface Source {
  kind: 'file' | 'subscription';
  location: string;
  label: string;
}

/** The app's list of calendars, as it keeps it, written before it starts. */
function writeSources(sources: Source[]): string {
  const folder = join(desktop.home.env.XDG_CONFIG_HOME, APP_ID);
  mkdirSync(folder, { recursive: true });
  const path = join(folder, 'calendars.conf');
  const groups = sources.map((s, i) => `[Calendar ${i + 1}]\nKind=${s.kind}\nLocation=${s.location}\nLabel=${s.label}\n`);
  writeFileSync(path, groups.join('\n'), { mode: 0o600 });
  return path;
}

const marker = () => join(desktop.home.env.XDG_DATA_HOME, APP_ID, 'calendars', 'reading-now');
// Where a start that finds the marker keeps it until the user answers.
const pausedMarker = () => join(desktop.home.env.XDG_DATA_HOME, APP_ID, 'calendars', 'reading-paused');
const named = (location: string) => `${createHash('sha256').update(location).digest('hex')}\n`;
const showing = async (match: (text: string) => boolean) => (await accessibles()).some((a) => match(a.name) || match(a.text));

/** Starts the app and kills it (as a crash would) while the marker names the source at `location`. */
async function killWhileReading(location: string): Promise<void> {
  const app = desktop.launch();
  const deadline = Date.now() + 60_000;
  for (;;) {
    let text = '';
    try {
      text = readFileSync(marker(), 'utf8');
    } catch {
      // not being read yet
    }
    if (text === named(location)) break;
    if (Date.now() > deadline) throw new Error('the calendar was never being read');
    await new Promise((r) => setTimeout(r, 5));
  }
  app.child.kill('SIGKILL');
  await app.exit;
  expect(readFileSync(marker(), 'utf8')).toBe(named(location));
}

async function quit(app: App): Promise<void> {
  await pressKeys(await mainWindow(), 'ctrl+q');
  expect((await app.exit).code).toBe(0);
}

describe('a run that dies while it reads a calendar', () => {
  test('the next start reads nothing and says so; Resume reads the calendars, and Remove takes the one away', async () => {
    // A big, honest calendar: reading it takes a while, long enough to die in.
    const events: string[] = [];
    for (let i = 0; i < 40_000; i++) {
      events.push(event(`e${i}@tests`, `Event ${i}`, `2026${String((i % 12) + 1).padStart(2, '0')}${String((i % 28) + 1).padStart(2, '0')}T${String(8 + (i % 10)).padStart(2, '0')}0000`));
    }
    const big = join(desktop.home.root, 'big.ics');
    writeFileSync(big, calendar(events.join('')));
    const work = join(desktop.home.root, 'work.ics');
    copyFileSync(join(FIXTURES, 'every-day.ics'), work);
    const conf = writeSources([
      { kind: 'file', location: big, label: 'Big' },
      { kind: 'file', location: work, label: 'Work' },
    ]);
    const notice = 'Dayloft closed while reading the calendar \u201CBig\u201D. Calendars are paused.';

    await killWhileReading(big);
    let app = desktop.launch();
    await untilAccessible('the warning', (a) => a.name === notice, 90_000);
    await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task', 90_000);
    // Paused: the page is drawn and asks for its day, and gets no meeting.
    expect(await showing((t) => t === REVIEW)).toBe(false);
    expect(readFileSync(pausedMarker(), 'utf8')).toBe(named(big));
    await clickAt(await untilAccessible('Resume', (a) => a.role === 'push button' && a.name === 'Resume'));
    await untilAccessible('the meeting, read once resumed', (a) => a.name === REVIEW);
    expect(await showing((t) => t === notice)).toBe(false);
    await quit(app);
    expect(existsSync(marker())).toBe(false);  // a quit is no crash
    expect(existsSync(pausedMarker())).toBe(false);

    await killWhileReading(big);
    app = desktop.launch();
    await clickAt(await untilAccessible('Remove', (a) => a.role === 'push button' && a.name === 'Remove \u201CBig\u201D', 90_000));
    await untilAccessible('the other calendar\'s meeting', (a) => a.name === REVIEW);
    expect(readFileSync(conf, 'utf8')).not.toContain('big.ics');
    expect(readFileSync(conf, 'utf8')).toContain('work.ics');
    await quit(app);
  }, 300_000);
});

describe('calendars that cannot all be shown', () => {
  let server: Server | undefined;
  afterEach(async () => {
    await new Promise((resolve) => (server ? server.close(resolve) : resolve(undefined)));
    server = undefined;
  });

  test('a calendar too costly to read beside working ones, a day of more meetings than the page takes, and a subscription that stops answering with a calendar', async () => {
    const today = day(new Date());
    // Ten rules of an instance every second since 1970: far over the budget
    // the test gives (1 s, 100,000 steps), whatever the reader does with them.
    let ticks = '';
    for (let i = 0; i < 10; i++) ticks += event(`tick${i}@tests`, 'Tick', '19700101T000000Z', 'RRULE:FREQ=SECONDLY\r\n');
    // Every 30 seconds from 08:00 to 20:00 today: 1,440 meetings.
    const flood = event('flood@tests', 'Flood', `${today}T080000`, 'RRULE:FREQ=SECONDLY;INTERVAL=30;COUNT=1440\r\n');
    const files = { ticks: calendar(ticks), flood: calendar(flood) };
    for (const [name, text] of Object.entries(files)) writeFileSync(join(desktop.home.root, `${name}.ics`), text);
    copyFileSync(join(FIXTURES, 'every-day.ics'), join(desktop.home.root, 'work.ics'));
    let team = calendar(event('sync@tests', 'Team sync', `${today}T140000`));
    server = createServer((_request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/calendar' });
      response.end(team);
    });
    await new Promise<void>((resolve) => server!.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    const port = typeof address === 'object' && address ? address.port : 0;
    writeSources([
      { kind: 'file', location: join(desktop.home.root, 'ticks.ics'), label: 'Ticks' },
      { kind: 'file', location: join(desktop.home.root, 'work.ics'), label: 'Work' },
      { kind: 'file', location: join(desktop.home.root, 'flood.ics'), label: 'Flood' },
      { kind: 'subscription', location: `http://127.0.0.1:${port}/s3cret/team.ics`, label: 'Team' },
    ]);
    const launch = () => desktop.launch({ binary: 'dayloft-automation', env: { DAYLOFT_TEST_CALENDAR_BUDGET: '1000,100000' } });

    let app = launch();
    await mainWindow();
    await untilAccessible(REVIEW, (a) => a.name === REVIEW, 90_000);
    await untilAccessible('the subscription\'s meeting', (a) => a.name === 'Meeting, Team sync, 2 - 2:30PM');
    // 1,444 meetings today: of the 200 given, Team's one and Work's three,
    // and the flood's 196.
    await untilAccessible('the line of meetings not shown', (a) => a.text === '1,244 more meetings not shown');
    await activateAction(desktop.bus, 'calendars');
    const costly = await untilAccessible('the costly calendar\'s state', (a) => a.role === 'label' && a.name.startsWith('Too costly to read: '));
    expect(costly.name.length).toBeGreaterThan('Too costly to read: '.length);
    expect(await showing((t) => t.startsWith('1,440 events today'))).toBe(true);  // the window counts them all
    await quit(app);

    // The server now answers with a sign-in page: the last good copy stays.
    team = '<!DOCTYPE html><html><body>Sign in</body></html>';
    app = launch();
    await mainWindow();
    await activateAction(desktop.bus, 'calendars');
    await untilAccessible('the subscription\'s error', (a) => a.role === 'label' && a.name === "The server's answer is not a calendar (it looks like a web page)", 90_000);
    await untilAccessible('the last good copy\'s meeting', (a) => a.name === 'Meeting, Team sync, 2 - 2:30PM');
    expect(await showing((t) => t.includes('s3cret'))).toBe(false);
    await quit(app);
  }, 300_000);
});

/** The id of the managed window titled `title`, or undefined when there is none. */
async function windowTitled(title: string): Promise<string | undefined> {
  const { stdout } = await run('wmctrl', ['-l']);
  return stdout.split('\n').map((line) => line.split(/\s+/)).find((parts) => parts.slice(3).join(' ') === title)?.[0];
}

describe('the Calendars window', () => {
  test('counts the day the page displays: a file whose meeting is tomorrow has none today and one on tomorrow; Add File… opens where the last file was; Escape closes it', async () => {
    const now = new Date();
    const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
    const folder = join(desktop.home.root, 'calendars');
    mkdirSync(folder);
    const file = join(folder, 'tomorrow.ics');
    writeFileSync(file, calendar(event('t1@tests', 'Kick-off', `${day(tomorrow)}T100000`)));
    const choosers = answerFileChoosers(desktop.home);
    desktop.afterApps(async () => choosers.stop());
    const chosenFolder = () => readFileSync(join(desktop.home.root, 'chosen-file.folder'), 'utf8');
    const app = desktop.launch({ binary: 'dayloft-automation', env: { HOME: desktop.home.root } });
    await mainWindow();
    await untilAccessible('Add task', (a) => a.role === 'push button' && a.name === 'Add task', 90_000);

    await activateAction(desktop.bus, 'calendars');
    const calendars = await until('the Calendars window', () => windowTitled('Calendars'));
    const addFile = () => untilAccessible('Add File…', (a) => a.role === 'push button' && a.name === 'Add File…');
    // The first time: the home folder (the chooser is cancelled).
    choosers.choose('');
    await clickAt(await addFile());
    await until('the chooser\'s folder', async () => (existsSync(join(desktop.home.root, 'chosen-file.folder')) ? true : undefined));
    expect(chosenFolder()).toBe(desktop.home.root);

    choosers.choose(file);
    await clickAt(await addFile());
    await untilAccessible('the page\'s notification', (a) => a.name === '\u201Ctomorrow.ics\u201D is now among your calendars' || a.text === '\u201Ctomorrow.ics\u201D is now among your calendars', 60_000);
    const line = (start: string) => untilAccessible(`"${start}"`, (a) => a.role === 'label' && a.name.startsWith(start), 60_000);
    await line('No events today');

    // The page goes to tomorrow: the window counts tomorrow.
    await clickAt(await untilAccessible('Next day', (a) => a.role === 'push button' && a.name === 'Next day'));
    const shortDay = tomorrow.toLocaleDateString('en-GB', { weekday: 'short', day: 'numeric', month: 'short' }).replace(',', '');
    await line(`1 event on ${shortDay}`);
    expect(await showing((t) => t.startsWith('No events today'))).toBe(false);

    // The next Add File… opens in the folder of the file added; the setting is the app's, not the calendars'.
    choosers.choose('');
    await clickAt(await addFile());
    await until('the chooser in the calendar\'s folder', async () => (chosenFolder() === folder ? true : undefined));
    expect(readFileSync(join(desktop.home.env.XDG_CONFIG_HOME, APP_ID, 'settings.ini'), 'utf8')).toContain(`FileFolder=${folder}`);
    expect(readFileSync(join(desktop.home.env.XDG_CONFIG_HOME, APP_ID, 'calendars.conf'), 'utf8')).not.toContain('FileFolder');

    // Escape closes the subscription dialog first, then the window.
    await pressKeys(calendars, 'alt+s');
    const subscription = await until('the subscription dialog', () => windowTitled('Add Subscription'));
    await pressKeys(subscription, 'Escape');
    await until('the dialog to close', async () => ((await windowTitled('Add Subscription')) === undefined ? true : undefined));
    expect(await windowTitled('Calendars')).toBe(calendars);
    await pressKeys(calendars, 'Escape');
    await until('the Calendars window to close', async () => ((await windowTitled('Calendars')) === undefined ? true : undefined));
    expect(await windowTitled('Dayloft')).toBeDefined();
    await quit(app);
  }, 300_000);
});

/** WCAG's contrast of two colours given as [r, g, b], 0-255. */
function contrastOf(a: number[], b: number[]): number {
  const luminance = ([r, g, bl]: number[]) => {
    const lin = (c: number) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(bl);
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/**
 * The colours a label shows on screen: what most of its box is (the
 * background), and of the rest, the colour that stands out from it most (the
 * glyphs' cores, where the anti-aliasing leaves the text's own colour).
 */
async function shownColours(label: { extents: [number, number, number, number] | null }) {
  const [x, y, w, h] = label.extents!;
  const { stdout } = await run('sh', ['-c', `import -window root png:- | convert png:- -crop ${w}x${h}+${x}+${y} -format %c histogram:info:-`], {
    maxBuffer: 64 * 1024 * 1024,
  });
  const colours = stdout.trim().split('\n').map((line) => {
    const m = /^\s*(\d+):\s*\(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)/.exec(line)!;
    return { count: Number(m[1]), rgb: [Number(m[2]), Number(m[3]), Number(m[4])] };
  });
  const background = colours.reduce((a, b) => (b.count > a.count ? b : a)).rgb;
  const text = colours.reduce((a, b) => (contrastOf(b.rgb, background) > contrastOf(a.rgb, background) ? b : a)).rgb;
  return { background, text, ratio: contrastOf(text, background) };
}

describe('the Calendars window\'s colours on screen', () => {
  test('a calendar\'s error holds 4.5:1 on its row, selected or not, and the row is the page\'s card', async () => {
    const broken = join(desktop.home.root, 'contacts.ics');
    writeFileSync(broken, 'BEGIN:VCARD\r\nEND:VCARD\r\n');
    const work = join(desktop.home.root, 'work.ics');
    copyFileSync(join(FIXTURES, 'every-day.ics'), work);
    writeSources([
      { kind: 'file', location: work, label: 'Work' },
      { kind: 'file', location: broken, label: 'Contacts' },
    ]);
    const app = desktop.launch();
    await mainWindow();
    await activateAction(desktop.bus, 'calendars');
    const error = () => untilAccessible('the error', (a) => a.role === 'label' && a.name.startsWith('It is not a calendar'), 60_000);
    const before = await shownColours(await error());
    // The page's --color-card, as theme.css states it.
    const card = /--color-card:\s*#([0-9a-f]{6})/i.exec(readFileSync(join(import.meta.dirname, '../page/theme/theme.css'), 'utf8'))![1];
    expect(before.background).toEqual([0, 2, 4].map((i) => parseInt(card.slice(i, i + 2), 16)));
    expect(before.ratio).toBeGreaterThanOrEqual(4.5);

    await clickAt(await error());  // selects its row
    const after = await until('the row drawn as selected', async () => {
      const shown = await shownColours(await error());
      return shown.background.join() !== before.background.join() ? shown : undefined;
    });
    expect(after.ratio).toBeGreaterThanOrEqual(4.5);
    // The text is the error's red, not the colour of the row's other lines.
    expect(after.text[0]).toBeGreaterThan(after.text[1] + 100);
    await quit(app);
  }, 180_000);
});
