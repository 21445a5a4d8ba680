// The user's calendars in the app's own WebKit: sources added with
// --add-calendar through the running window, the day's events read by the
// page from its own origin, a broken source beside working ones, a
// subscription whose address never reaches the page, and Export Schedule as
// Calendar… from the application menu.
import { execFile } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { copyFileSync, mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hostBinary } from './support/server';
import { openWithStorage, startSessionBus, startWebKitSession, tempHome, type SessionBus, type TempHome, type WebKitSession } from './support/webkit';
import { activateAction, answerFileChoosers, APP_ID, type FileChoosers } from './support/menu';

const FIXTURES = join(import.meta.dirname, '../host/core/testdata/calendars');
const TOKEN = 'pr1vateT0ken';
const run = promisify(execFile);

let home: TempHome;
let bus: SessionBus;
let session: WebKitSession;
let choosers: FileChoosers;
let server: Server;
let serverUrl: string;
let zone: string | undefined;

beforeAll(async () => {
  home = tempHome();
  bus = await startSessionBus();
  choosers = answerFileChoosers(home);
  // The fixture's meetings are placed in Berlin time.
  zone = process.env.TZ;
  process.env.TZ = 'Europe/Berlin';
  server = createServer((request, response) => {
    if (request.url === `/${TOKEN}/team.ics`) {
      response.writeHead(200, { 'Content-Type': 'text/calendar', ETag: '"1"' });
      response.end(readFileSync(join(FIXTURES, 'exchange-windows-zones.ics')));
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  serverUrl = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  session = await startWebKitSession({ home, bus });
}, 60_000);
afterAll(async () => {
  await session?.stop();
  await bus?.stop();
  await new Promise((resolve) => server?.close(resolve));
  choosers?.stop();
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
  home?.remove();
});

const env = () => ({ ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address });
const js = <T>(script: string, ...args: unknown[]) => session.driver.executeScript(script, ...args) as Promise<T>;

interface DayAnswer {
  status: number;
  body: {
    day?: string;
    events?: { source: string; title: string; start: number; end: number; allDay: boolean; declined: boolean }[];
    errors?: { source: string; error: string }[];
  };
}

/** The page's own request for a day's events. */
const day = (date: string) =>
  session.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     fetch('/calendar/events?day=' + arguments[0]).then(async (r) => done({ status: r.status, body: await r.json() }), (e) => done({ status: 0, body: { error: String(e) } }));`,
    date,
  ) as Promise<DayAnswer>;

async function addCalendar(argument: string, cwd = home.root) {
  return run(hostBinary('dayloft-automation'), ['--add-calendar', argument], { env: env(), cwd });
}

const utc = (iso: string) => Date.parse(iso);

/** `path` as the app names it to the user: the home folder as "~". */
const fromHome = (path: string) => (path.startsWith(`${homedir()}/`) ? `~${path.slice(homedir().length)}` : path);
/** Whether the page shows a notification titled `title` (its hover text) that says `text`. */
const notified = (title: string, text: string) =>
  js<boolean>('return Array.from(document.querySelectorAll("li[title]")).some((n) => n.title === arguments[0] && n.textContent === arguments[1])', title, text);

describe('calendars', () => {
  it('--add-calendar through the running window: the page hears of it and reads the day from its own origin', async () => {
    await js('window.__calendarsChanged = 0; addEventListener("dayloft-calendars-changed", () => window.__calendarsChanged++)');
    copyFileSync(join(FIXTURES, 'hosted-weekly.ics'), join(home.root, 'work.ics'));
    const { stdout, stderr } = await addCalendar('work.ics');  // relative to where it is given
    expect([stdout, stderr]).toEqual(['dayloft: added the calendar \u201Cwork.ics\u201D\n', '']);
    await session.driver.wait(async () => (await js<number>('return window.__calendarsChanged')) > 0, 10_000);
    await session.driver.wait(() => notified('Calendar added', '\u201Cwork.ics\u201D is now among your calendars'), 10_000);

    const answer = await day('2026-11-24');
    expect(answer.status).toBe(200);
    expect(answer.body.errors).toEqual([]);
    expect(answer.body.events).toEqual([
      { source: 'work.ics', title: 'Night train', start: utc('2026-11-23T21:00Z'), end: utc('2026-11-24T08:00Z'), allDay: false, declined: false },
      { source: 'work.ics', title: 'Offsite', start: utc('2026-11-23T23:00Z'), end: utc('2026-11-25T23:00Z'), allDay: true, declined: false },
      { source: 'work.ics', title: 'Team sync (moved)', start: utc('2026-11-24T13:30Z'), end: utc('2026-11-24T14:00Z'), allDay: false, declined: false },
      { source: 'work.ics', title: 'Vendor pitch', start: utc('2026-11-24T15:00Z'), end: utc('2026-11-24T16:00Z'), allDay: false, declined: true },
    ]);
    expect((await day('2026-11-26')).body.events).toEqual([]);
    expect((await day('2026-02-30')).status).toBe(400);

    const settings = join(home.env.XDG_CONFIG_HOME, APP_ID, 'calendars.conf');
    expect(statSync(settings).mode & 0o777).toBe(0o600);
    expect(readFileSync(settings, 'utf8')).toContain(join(home.root, 'work.ics'));
  }, 60_000);

  it('a broken file is one error while the others answer; the same file again is refused; a copy\'s events are shown once', async () => {
    writeFileSync(join(home.root, 'broken.ics'), 'BEGIN:VCARD\r\nEND:VCARD\r\n');
    expect((await addCalendar(join(home.root, 'broken.ics'))).stderr).toBe('');
    // Another file with the same events (their UIDs and starts): each is shown once, as work.ics gives it.
    copyFileSync(join(home.root, 'work.ics'), join(home.root, 'copy.ics'));
    expect((await addCalendar(join(home.root, 'copy.ics'))).stderr).toBe('');
    const answer = await day('2026-11-24');
    expect(answer.body.events?.map((e) => e.title)).toEqual(['Night train', 'Offsite', 'Team sync (moved)', 'Vendor pitch']);
    expect(answer.body.errors).toHaveLength(1);
    expect(answer.body.errors![0].source).toBe('broken.ics');

    expect(answer.body.events?.every((e) => e.source === 'work.ics')).toBe(true);

    // The same file, however it is named.
    symlinkSync(join(home.root, 'work.ics'), join(home.root, 'link.ics'));
    mkdirSync(join(home.root, 'copies'));
    for (const [argument, cwd] of [
      [join(home.root, 'work.ics'), home.root],
      ['./work.ics', home.root],
      ['../work.ics', join(home.root, 'copies')],
      [`file://${join(home.root, 'work.ics')}`, home.root],
      [join(home.root, 'link.ics'), home.root],
    ]) {
      await expect(addCalendar(argument, cwd), argument).rejects.toMatchObject({
        code: 1,
        stderr: 'dayloft: the calendar was not added: \u201Cwork.ics\u201D is already among your calendars\n',
      });
    }
    await expect(addCalendar('ftp://example.org/cal.ics')).rejects.toMatchObject({ code: 1 });
  }, 60_000);

  it('a subscription is fetched and shown under its host name; its address never reaches the page', async () => {
    const address = `${serverUrl}/${TOKEN}/team.ics`.replace('http://', 'webcal://');
    // webcal:// means https://, which this plain server does not speak: the error names the host only.
    expect((await addCalendar(address)).stderr).toBe('');
    expect((await addCalendar(`${serverUrl}/${TOKEN}/team.ics`)).stderr).toBe('');
    let answer: DayAnswer | undefined;
    await session.driver.wait(async () => {
      answer = await day('2026-11-24');
      return answer.body.events?.some((e) => e.source === '127.0.0.1') && answer.body.errors?.length === 2;
    }, 20_000);
    expect(answer!.body.events?.filter((e) => e.source === '127.0.0.1').map((e) => e.title)).toEqual(['Stand-up', 'Call with Seattle']);
    expect(JSON.stringify(answer)).not.toContain(TOKEN);
    const copies = join(home.env.XDG_DATA_HOME, APP_ID, 'calendars');
    const settings = readFileSync(join(home.env.XDG_CONFIG_HOME, APP_ID, 'calendars.conf'), 'utf8');
    expect(settings).toContain(TOKEN);  // kept, in the 0600 file only
    const { stdout } = await run('ls', [copies]);
    expect(stdout).not.toContain(TOKEN);
    for (const name of stdout.trim().split('\n')) expect(statSync(join(copies, name)).mode & 0o777).toBe(0o600);
  }, 60_000);

  it('Export Schedule as Calendar… writes one event per block with the block\'s id', async () => {
    const start = utc('2026-11-24T09:00Z');
    const block = (id: string, content: string, s: number) => ({
      startTimeMs: s, endTimeMs: s + 1_800_000, instanceId: id,
      task: { id: `t-${id}`, content, createdAtMs: 1, duration: 30, instanceId: id },
      startTime: new Date(s).toISOString(), endTime: new Date(s + 1_800_000).toISOString(),
    });
    await openWithStorage(session.driver, '/', {
      brainDumpTasks: '[]', goalTasks: '[]',
      scheduledTasks: JSON.stringify([block('b-1', 'Write, then review', start), block('b-2', 'Plan Q1', start + 3_600_000)]),
    });
    const path = join(home.root, 'schedule.ics');
    choosers.choose(path);
    await session.driver.wait(async () => {
      await activateAction(bus, 'export-schedule');
      try {
        return readFileSync(path, 'utf8').includes('b-2@dayloft');
      } catch {
        return false;
      }
    }, 20_000);
    const text = readFileSync(path, 'utf8');
    expect(text.match(/BEGIN:VEVENT/g)).toHaveLength(2);
    expect(text).toContain('UID:b-1@dayloft\r\nDTSTAMP:');
    expect(text).toContain('DTSTART:20261124T090000Z\r\nDTEND:20261124T093000Z\r\nSUMMARY:Write\\, then review\r\n');
    expect(text).toContain('DTSTART:20261124T100000Z\r\nDTEND:20261124T103000Z\r\nSUMMARY:Plan Q1\r\n');
    await session.driver.wait(() => notified('Schedule exported', `Saved to ${fromHome(path)}`), 10_000);
  }, 60_000);
});
