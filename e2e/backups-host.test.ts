// The command line and the backup files of the app itself, without a window
// open and with the disk against it: --help, --export starting no window, a
// kill -9 at any moment of the writes, and a backups folder that refuses them.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { hostBinary } from './support/server';
import { dayloftWindows, launchApp, run } from './support/desktop';
import { openWithStorage, startSessionBus, startWebKitSession, tempHome, type SessionBus, type TempHome } from './support/webkit';

const APP_ID = 'tech.orchell.dayloft';
const LISTS = ['brainDumpTasks', 'goalTasks', 'scheduledTasks'] as const;

let home: TempHome | undefined;
let bus: SessionBus | undefined;
let mounted: string | undefined;
afterEach(async () => {
  if (mounted) execFileSync('umount', [mounted]);
  await bus?.stop();
  home?.remove();
  [home, bus, mounted] = [undefined, undefined, undefined];
});

/** A plan of `blocks` blocks, stored through the app's own WebKit in fresh folders. */
async function seeded(blocks: number) {
  home = tempHome();
  bus = await startSessionBus();
  const start = Date.now();
  const list = Array.from({ length: blocks }, (_, i) => {
    const s = start + i * 60_000;
    const id = `t-${i}`;
    return { startTimeMs: s, endTimeMs: s + 60_000, instanceId: id, task: { id: 't', content: `Block ${i} "quoted" 🎉`, createdAtMs: 1, duration: 1, instanceId: id }, startTime: new Date(s).toISOString(), endTime: new Date(s + 60_000).toISOString() };
  });
  const storage = { brainDumpTasks: JSON.stringify([{ id: 't', content: 'Task', createdAtMs: 1 }]), goalTasks: '[]', scheduledTasks: JSON.stringify(list) };
  const session = await startWebKitSession({ home, bus });
  await openWithStorage(session.driver, '/', storage, 60_000);
  await session.stop();
  // The seeding session's first page ran on empty storage and its plan went
  // to the day's file before the storage above was written behind its back.
  // That file is the seeding's, not the stored plan's: the tests start
  // without it.
  rmSync(backups(), { recursive: true, force: true });
  return storage;
}

const env = () => ({ ...process.env, ...home!.env, DBUS_SESSION_BUS_ADDRESS: bus!.address });
const backups = () => join(home!.env.XDG_DATA_HOME, APP_ID, 'backups');
const parsed = (path: string) => JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>;

describe('the command line', () => {
  it('--help lists the options, with no display needed', async () => {
    const noDisplay = { ...process.env };
    delete noDisplay.DISPLAY;
    delete noDisplay.WAYLAND_DISPLAY;
    const { stdout } = await run(hostBinary('dayloft'), ['--help'], { env: noDisplay });
    expect(stdout).toMatch(/--export FILE +Write the current plan to FILE and exit/);
    expect(stdout).toMatch(/--restore FILE +Open the window/);
  });

  it('--export with no window running writes the stored plan and exits 0 without showing a window', async () => {
    const storage = await seeded(3);
    const out = join(home!.root, 'plan.json');
    const app = launchApp(hostBinary('dayloft'), ['--export', out, '--unknown', 'extra'], env());
    const seen = new Set<string>();
    const watch = setInterval(() => void dayloftWindows().then((ids) => ids.forEach((id) => seen.add(id))), 100);
    const { code, stderr } = await app.exit;
    clearInterval(watch);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(seen.size).toBe(0);
    const file = parsed(out);
    for (const key of LISTS) expect(JSON.stringify(file[key])).toBe(storage[key]);
    // The quit wrote the day's backup too.
    expect(readdirSync(backups())).toHaveLength(1);
  }, 120_000);

  it('--export without a file says so and exits 2', async () => {
    home = tempHome();
    bus = await startSessionBus();
    const { code, stderr } = await launchApp(hostBinary('dayloft'), ['--export'], env()).exit;
    expect(code).toBe(2);
    expect(stderr).toBe('dayloft: --export needs a file name\n');
  }, 60_000);
});

describe('backup files', () => {
  it('a kill -9 at any moment leaves only complete files that hold the stored plan', async () => {
    // A year of blocks: a write of about a megabyte.
    const storage = await seeded(2_920);
    const out = join(home!.root, 'plan.json');
    const holdsTheStoredPlan = (path: string) => {
      const file = parsed(path);
      expect(file.format, path).toBe('dayloft-plan');
      for (const key of LISTS) expect(JSON.stringify(file[key]), `${path} ${key}`).toBe(storage[key]);
    };
    // One whole run: the export and the day's file, and how long a run takes
    // on this machine, so that the kills below fall all over it.
    const begun = Date.now();
    expect((await launchApp(hostBinary('dayloft'), ['--export', out], env()).exit).code).toBe(0);
    const runMs = Date.now() - begun;
    const dayFile = join(backups(), readdirSync(backups())[0]);
    for (const path of [out, dayFile]) holdsTheStoredPlan(path);
    const kills = 8;
    for (let i = 0; i < kills; i++) {
      const app = launchApp(hostBinary('dayloft'), ['--export', out], env());
      await new Promise((r) => setTimeout(r, 200 + Math.round((i / (kills - 1)) * runMs)));
      app.child.kill('SIGKILL');
      await app.exit;
      // Whatever the moment of the kill, each file is the whole stored plan,
      // old or new, and no other day file appeared.
      const days = readdirSync(backups()).filter((n) => /^\d{4}-\d\d-\d\d\.json$/.test(n));
      expect(days.map((n) => join(backups(), n))).toEqual([dayFile]);
      for (const path of [out, dayFile]) holdsTheStoredPlan(path);
    }
    // A run that finishes tidies away what a killed write left behind.
    expect((await launchApp(hostBinary('dayloft'), ['--export', out], env()).exit).code).toBe(0);
    expect(readdirSync(backups())).toEqual([basename(dayFile)]);
    for (const path of [out, dayFile]) holdsTheStoredPlan(path);
  }, 400_000);

  it('a full disk keeps the earlier backups as they were and says why on the warning bar', async () => {
    const storage = await seeded(2_920);
    // A tiny file system of its own for the backups folder, filled up.
    mkdirSync(backups(), { recursive: true, mode: 0o700 });
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k,mode=0700', 'tmpfs', backups()]);
    mounted = backups();
    const earlier = '{"format":"dayloft-plan","version":1,"savedAt":1,"day":"Sun Dec 13 2026","brainDumpTasks":[{"id":"x","content":"kept","createdAtMs":1}],"goalTasks":[],"scheduledTasks":[]}';
    writeFileSync(join(backups(), '2026-12-13.json'), earlier);
    try {
      writeFileSync(join(backups(), 'filler'), Buffer.alloc(128 * 1024));
    } catch {
      // full
    }
    const out = join(home!.root, 'plan.json');
    const { code, stderr } = await launchApp(hostBinary('dayloft'), ['--export', out], env()).exit;
    expect(code).toBe(0);
    expect(JSON.stringify(parsed(out).scheduledTasks)).toBe(storage.scheduledTasks);
    expect(stderr).toMatch(/dayloft: the plan could not be backed up: .*No space left on device/);
    expect(readFileSync(join(backups(), '2026-12-13.json'), 'utf8')).toBe(earlier);
    expect(readdirSync(backups()).sort()).toEqual(['2026-12-13.json', 'filler']);
  }, 120_000);
});
