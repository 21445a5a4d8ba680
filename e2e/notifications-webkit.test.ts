// Desktop notifications when a block starts, in the app itself: the app runs
// on a private session bus where a notification service of the test's own
// records every Notify call that WebKit makes for the page.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { afterEach, describe, expect, it } from 'vitest';
import { hostBinary } from './support/server';
import {
  openWithStorage,
  startSessionBus,
  startWebKitSession,
  stopChild,
  tempHome,
  type SessionBus,
  type TempHome,
  type WebKitSession,
} from './support/webkit';

const APP_ID = 'tech.orchell.dayloft';

interface NotifyCall {
  id: number;
  app: string;
  summary: string;
  body: string;
  actions: string[];
}

interface Recorder {
  calls: NotifyCall[];
  /** Clicks notification `id` as a person would on the desktop. */
  click(id: number): void;
  stop(): Promise<void>;
}

async function startRecorder(bus: SessionBus): Promise<Recorder> {
  const child: ChildProcess = spawn(hostBinary('dayloft-notification-recorder'), [], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const calls: NotifyCall[] = [];
  const lines = createInterface({ input: child.stdout! });
  await new Promise<void>((resolve, reject) => {
    lines.on('line', (line) => {
      if (line === 'ready') resolve();
      else calls.push(JSON.parse(line) as NotifyCall);
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the notification recorder exited with ${code}`)));
  });
  return {
    calls,
    click: (id) => child.stdin!.write(`click ${id}\n`),
    stop: () => stopChild(child),
  };
}

let bus: SessionBus | undefined;
let recorder: Recorder | undefined;
let session: WebKitSession | undefined;
let home: TempHome | undefined;

afterEach(async () => {
  await session?.stop();
  await recorder?.stop();
  await bus?.stop();
  home?.remove();
  [session, recorder, bus, home] = [undefined, undefined, undefined, undefined];
});

const settingsFile = (h: TempHome) => join(h.env.XDG_CONFIG_HOME, APP_ID, 'settings.ini');

async function startApp(settings?: string) {
  home = tempHome();
  if (settings !== undefined) {
    mkdirSync(join(home.env.XDG_CONFIG_HOME, APP_ID), { recursive: true });
    writeFileSync(settingsFile(home), settings);
  }
  bus = await startSessionBus();
  recorder = await startRecorder(bus);
  session = await startWebKitSession({ home, bus });
  return { driver: session.driver, recorder, home, bus };
}

const pageNow = async (session: WebKitSession) => (await session.driver.executeScript('return Date.now()')) as number;

interface Seeded {
  content: string;
  start: number;
  end: number;
}

/**
 * Loads the planner with one block per entry of `blocks`: its content,
 * starting `startIn` ms after the moment of loading, `minutes` long. A block
 * meant to start after the page has opened must start after the planner is on
 * screen; on a loaded machine a load can take longer than the lead, and then
 * it is seeded again.
 */
async function loadWithBlocks(session: WebKitSession, blocks: { content: string; startIn: number; minutes?: number }[]) {
  for (let attempt = 1; ; attempt++) {
    const now = await pageNow(session);
    const seeded: Seeded[] = blocks.map((b) => ({ content: b.content, start: now + b.startIn, end: now + b.startIn + (b.minutes ?? 30) * 60_000 }));
    const tasks = seeded.map((b, i) => ({ id: `t${i}`, content: b.content, createdAtMs: now }));
    const scheduled = seeded.map((b, i) => {
      const instanceId = `t${i}-${now}`;
      return {
        startTimeMs: b.start,
        endTimeMs: b.end,
        instanceId,
        task: { ...tasks[i], duration: 1, instanceId },
        startTime: new Date(b.start).toISOString(),
        endTime: new Date(b.end).toISOString(),
      };
    });
    const storage = { brainDumpTasks: JSON.stringify(tasks), scheduledTasks: JSON.stringify(scheduled) };
    // The first load of a new session can take long on a busy machine.
    await openWithStorage(session.driver, '/', storage, 60_000);
    const firstFuture = Math.min(...seeded.filter((_, i) => blocks[i].startIn > 0).map((b) => b.start));
    if (!Number.isFinite(firstFuture) || (await pageNow(session)) < firstFuture - 300 || attempt === 5) return seeded;
  }
}

/** The range as the schedule writes it, for the body of the notification. */
function rangeText(start: number, end: number): string {
  const part = (ms: number) => {
    const d = new Date(ms);
    const h = d.getHours() % 12 === 0 ? 12 : d.getHours() % 12;
    return { text: d.getMinutes() === 0 ? `${h}` : `${h}:${String(d.getMinutes()).padStart(2, '0')}`, pm: d.getHours() >= 12 };
  };
  const [s, e] = [part(start), part(end)];
  const suffix = (pm: boolean) => (pm ? 'PM' : 'AM');
  return s.pm === e.pm ? `${s.text} - ${e.text}${suffix(e.pm)}` : `${s.text}${suffix(s.pm)} - ${e.text}${suffix(e.pm)}`;
}

const callsAbout = (r: Recorder, title: string) => r.calls.filter((c) => c.summary === title);
const blockStartCalls = (r: Recorder) => callsAbout(r, 'Write report');

/**
 * Waits for the call about a later block ("Later block"): WebKit hands the
 * page's notifications to the bus in the order the page makes them, so once
 * that call is in, any call about an earlier block would be in too. It is
 * also the control that the notifications work at all in this run.
 */
async function laterCall(session: WebKitSession, r: Recorder) {
  await session.driver.wait(async () => callsAbout(r, 'Later block').length > 0, 30_000, 'the Notify call about the later block');
}

/** Waits until the page's present has passed `instant`. */
async function waitPast(session: WebKitSession, instant: number) {
  await session.driver.wait(async () => (await pageNow(session)) > instant, 30_000, 'the block to start');
}

async function setNotifyAction(bus: SessionBus, on: boolean) {
  // The menu's check item is the application's stateful action; desktop menus change it over the bus.
  await promisify(execFile)(
    'gdbus',
    ['call', '--session', '--dest', APP_ID, '--object-path', `/${APP_ID.replaceAll('.', '/')}`,
      '--method', 'org.gtk.Actions.SetState', 'notify-block-start', `<${on}>`, '{}'],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } },
  );
}

// Each case starts the app afresh and waits out real seconds; a loaded machine needs more than the usual minute.
describe('a notification when a block starts (WebKit, private session bus)', { timeout: 150_000 }, () => {
  it('gives exactly one Notify call with the first line as title and the range as body; the page was granted the permission', async () => {
    const app = await startApp();
    const [block] = await loadWithBlocks(session!, [
      { content: 'Write report\nsecond line', startIn: 2_000 },
      { content: 'Later block', startIn: 5_000 },
    ]);
    await app.driver.wait(async () => (await app.driver.executeScript('return Notification.permission')) === 'granted', 5_000, 'the permission');
    await laterCall(session!, app.recorder);
    expect(blockStartCalls(app.recorder)).toEqual([
      expect.objectContaining({ summary: 'Write report', body: rangeText(block.start, block.end) }),
    ]);
  });

  it('notifies while the window is minimized, and a click on the notification brings the window back', async () => {
    const app = await startApp();
    await loadWithBlocks(session!, [
      { content: 'Write report', startIn: 3_000 },
      { content: 'Later block', startIn: 6_000 },
    ]);
    const visibility = () => app.driver.executeScript('return document.visibilityState');
    await app.driver.manage().window().minimize();
    await app.driver.wait(async () => (await visibility()) === 'hidden', 5_000, 'the page to be hidden');
    await laterCall(session!, app.recorder);
    const calls = blockStartCalls(app.recorder);
    expect(calls).toHaveLength(1);
    expect(calls[0].actions).toContain('default');
    app.recorder.click(calls[0].id);
    await app.driver.wait(async () => (await visibility()) === 'visible', 5_000, 'the window to come back');
  });

  it('gives none for a block already running when the page opens', async () => {
    const app = await startApp();
    await loadWithBlocks(session!, [
      { content: 'Write report', startIn: -60_000 },
      { content: 'Later block', startIn: 3_000 },
    ]);
    await laterCall(session!, app.recorder);
    expect(blockStartCalls(app.recorder)).toEqual([]);
  });

  it('gives none with the menu item off in the stored settings', async () => {
    const app = await startApp('[Notifications]\nBlockStart=false\n');
    const [block] = await loadWithBlocks(session!, [
      { content: 'Write report', startIn: 2_000 },
      { content: 'Later block', startIn: 8_000 },
    ]);
    await waitPast(session!, block.start);
    // Turned on again after the first start: the later block is heard, the first never was.
    await setNotifyAction(app.bus, true);
    await laterCall(session!, app.recorder);
    expect(blockStartCalls(app.recorder)).toEqual([]);
  });

  it('stops at once, without a reload, when the menu item is turned off, and writes it to the key file', async () => {
    const app = await startApp();
    const [block] = await loadWithBlocks(session!, [
      { content: 'Write report', startIn: 8_000 },
      { content: 'Later block', startIn: 14_000 },
    ]);
    await setNotifyAction(app.bus, false);
    await app.driver.wait(async () => readFileSync(settingsFile(app.home), 'utf8').includes('BlockStart=false'), 5_000, 'the key file');
    await waitPast(session!, block.start);
    await setNotifyAction(app.bus, true);
    await laterCall(session!, app.recorder);
    expect(blockStartCalls(app.recorder)).toEqual([]);
  });
});
