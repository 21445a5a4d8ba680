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
async function seeded(blocks: number, goalTasks = '[]') {
  const start = Date.now();
  const list = Array.from({ length: blocks }, (_, i) => {
    const s = start + i * 60_000;
    const id = `t-${i}`;
    return { startTimeMs: s, endTimeMs: s + 60_000, instanceId: id, task: { id: 't', content: `Block ${i} "quoted" 🎉`, createdAtMs: 1, duration: 1, instanceId: id }, startTime: new Date(s).toISOString(), endTime: new Date(s + 60_000).toISOString() };
  });
  return seededWith({ brainDumpTasks: JSON.stringify([{ id: 't', content: 'Task', createdAtMs: 1 }]), goalTasks, scheduledTasks: JSON.stringify(list) });
}

/** `storage` stored through the app's own WebKit in fresh folders. */
async function seededWith(storage: Record<(typeof LISTS)[number], string>) {
  home = tempHome();
  bus = await startSessionBus();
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

/** The local day `offset` days from today, as a day file names it. */
function dayName(offset: number, version = 1): string {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  const day = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  return version === 1 ? `${day}.json` : `${day}.${version}.json`;
}

/** A plan file's text of the lists given (empty where not), saved at `savedAt`. */
function planText(savedAt: number, lists: Partial<Record<(typeof LISTS)[number], unknown[]>>): string {
  return JSON.stringify({ format: 'dayloft-plan', version: 1, savedAt, day: 'Mon Dec 14 2026', brainDumpTasks: [], goalTasks: [], scheduledTasks: [], ...lists });
}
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

  it.each([
    [['--exprot', 'f.json'], "dayloft: unknown option '--exprot' (see --help)\n"],
    [['--add-calender', 'x.ics'], "dayloft: unknown option '--add-calender' (see --help)\n"],
    [['-v'], "dayloft: unknown option '-v' (see --help)\n"],
  ])('%j names the unknown option in one line and exits 2, before any display is needed', async (args, line) => {
    const noDisplay = { ...process.env };
    delete noDisplay.DISPLAY;
    delete noDisplay.WAYLAND_DISPLAY;
    const { code, stderr } = await launchApp(hostBinary('dayloft'), args, noDisplay).exit;
    expect([code, stderr]).toEqual([2, line]);
  });

  it('--version prints the version, with no display needed', async () => {
    const noDisplay = { ...process.env };
    delete noDisplay.DISPLAY;
    delete noDisplay.WAYLAND_DISPLAY;
    const { stdout } = await run(hostBinary('dayloft'), ['--version'], { env: noDisplay });
    expect(stdout).toBe(`dayloft ${JSON.parse(readFileSync('package.json', 'utf8')).version}\n`);
  });

  it('--export with no window running writes the stored plan and exits 0 without showing a window', async () => {
    const storage = await seeded(3);
    const out = join(home!.root, 'plan.json');
    const app = launchApp(hostBinary('dayloft'), ['--export', out, 'extra'], env());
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
    expect(stderr).toBe('dayloft: --export needs a file name (see --help)\n');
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

  it('the tidying after a write removes nothing the app did not write, and days after today never push out the days before it', async () => {
    await seeded(1);
    mkdirSync(backups(), { recursive: true, mode: 0o700 });
    const before = new Map<string, string>();
    // Ten days before today, thirty after it (a clock that ran ahead once),
    // and the user's own files beside a day file.
    for (let i = 1; i <= 10; i++) before.set(dayName(-i), planText(Date.now() - i * 86_400_000, { goalTasks: [{ id: `g${i}`, content: 'kept' }] }));
    for (let i = 1; i <= 30; i++) before.set(dayName(i), planText(Date.now() + i * 86_400_000, { goalTasks: [{ id: `f${i}`, content: 'ahead' }] }));
    for (const mine of ['backup', 'manual', 'before', 'Ab12Cd']) before.set(`${dayName(-10)}.${mine}`, `my own ${mine}`);
    before.set('notes.txt', 'mine');
    for (const [name, text] of before) writeFileSync(join(backups(), name), text);
    writeFileSync(join(backups(), '.dayloft-Ab12Cd.tmp'), '{"format":');

    const { code } = await launchApp(hostBinary('dayloft'), ['--export', join(home!.root, 'plan.json')], env()).exit;
    expect(code).toBe(0);
    // Every file is there as it was; only the app's own leftover went, and today's file came.
    const after = readdirSync(backups()).sort();
    expect(after).toEqual([...before.keys(), dayName(0)].sort());
    for (const [name, text] of before) expect(readFileSync(join(backups(), name), 'utf8'), name).toBe(text);
  }, 120_000);

  it.for([
    // The clock was set back: the day's file was saved five days from now.
    ['a day file saved later than now', '[]', planText(Date.now() + 5 * 86_400_000, { brainDumpTasks: [{ id: 'x', content: 'from the future' }] })],
    // The stored goals cannot be read: the page sets them aside and its plan has none.
    ['goals the page set aside', '[{"id":"g","content":"Ship"', planText(Date.now() - 60_000, { goalTasks: [{ id: 'g', content: 'Ship' }] })],
  ])('%s: the day file stays and the plan goes beside it', { timeout: 120_000 }, async ([, goalTasks, dayFile]) => {
    const storage = await seeded(2, goalTasks);
    mkdirSync(backups(), { recursive: true, mode: 0o700 });
    writeFileSync(join(backups(), dayName(0)), dayFile);

    const { code } = await launchApp(hostBinary('dayloft'), ['--export', join(home!.root, 'plan.json')], env()).exit;
    expect(code).toBe(0);
    expect(readdirSync(backups()).sort()).toEqual([dayName(0), dayName(0, 2)].sort());
    expect(readFileSync(join(backups(), dayName(0)), 'utf8')).toBe(dayFile);
    const beside = parsed(join(backups(), dayName(0, 2)));
    expect(JSON.stringify(beside.brainDumpTasks)).toBe(storage.brainDumpTasks);
    expect(JSON.stringify(beside.scheduledTasks)).toBe(storage.scheduledTasks);
  });
});
