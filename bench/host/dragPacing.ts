import { Origin, type WebDriver } from 'selenium-webdriver';
import { seedAndOpen, startWebKitSession } from '../../e2e/support/webkit';
import type { SeedBlock, SeedTask } from '../../e2e/support/planner';
import { fixture } from '../dnd/dragBench';

// Drag frame pacing in the app's own engine, per hardware-acceleration policy
// of the web view and per planner size (one task and block, and the drag
// benchmark's large case of 200 tasks and 50 blocks): a time block is dragged
// through the schedule in small pointer steps under WebKitWebDriver, while the page records every animation
// frame and every pointer move. Reported per policy:
//   - frame interval during the drags (median, 90th percentile),
//   - the share of pointer moves drawn in a frame of their own (no later move
//     arrived before the next frame).
// Usage: DISPLAY=:N npm run bench:pacing -- [policy...]   (default: never always)
// Env: DAYLOFT_BUILD_DIR (default: build/ of this checkout);
// DAYLOFT_PACING_MOVE_MS, the time each pointer move takes (default 8: up to
// two moves per 60 Hz frame, so many cannot have a frame of their own however
// fast the page is; 17 gives about one move per frame, as a pointer on a
// 60 Hz display).

/** The host reads the web view's policy from this variable. */
const POLICY_VARIABLE = 'DAYLOFT_HARDWARE_ACCELERATION';
const DRAGS = 8;
const STEPS = 40;
const MOVE_MS = Number(process.env.DAYLOFT_PACING_MOVE_MS ?? 8);
const DISTANCE = 160;

const TASK: SeedTask = { id: 'a', content: 'Pace me' };

interface Planner {
  name: string;
  tasks: SeedTask[];
  blocks: SeedBlock[];
}

const PLANNERS: Planner[] = [
  { name: 'small', tasks: [TASK], blocks: [{ task: TASK, start: '09:00', end: '10:00' }] },
  { name: 'large', ...fixture(200, 50) },
];

/** Runs in the page: records frames and pointer moves until `__pacingStop()`. */
function startRecording(): void {
  const w = window as unknown as { __frames: number[]; __moves: number[]; __pacingStop: () => void };
  w.__frames = [];
  w.__moves = [];
  let running = true;
  const frame = (t: number) => {
    if (!running) return;
    w.__frames.push(t);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const move = (e: PointerEvent) => w.__moves.push(e.timeStamp);
  document.addEventListener('pointermove', move, true);
  w.__pacingStop = () => {
    running = false;
    document.removeEventListener('pointermove', move, true);
  };
}

interface Recording {
  frames: number[];
  moves: number[];
}

const median = (xs: number[]) => quantile(xs, 0.5);
function quantile(xs: number[], q: number): number {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  const i = (s.length - 1) * q;
  const lo = Math.floor(i);
  return s[lo] + (s[Math.ceil(i)] - s[lo]) * (i - lo);
}

/** Frame intervals between the first and the last move, and how many moves had a frame before the next move. */
function analyse({ frames, moves }: Recording): { intervals: number[]; own: number; total: number } {
  if (moves.length < 2) return { intervals: [], own: 0, total: 0 };
  const first = moves[0];
  const last = moves[moves.length - 1];
  const during = frames.filter((t) => t >= first && t <= last + 50);
  const intervals = during.slice(1).map((t, i) => t - during[i]);
  let own = 0;
  for (let i = 0; i < moves.length - 1; i++) {
    if (frames.some((t) => t > moves[i] && t <= moves[i + 1])) own += 1;
  }
  return { intervals, own, total: moves.length - 1 };
}

async function measurePolicy(policy: string, planner: Planner): Promise<string> {
  process.env[POLICY_VARIABLE] = policy;
  const session = await startWebKitSession();
  const driver: WebDriver = session.driver;
  const js = <T>(script: string, ...args: unknown[]) => driver.executeScript(script, ...args) as Promise<T>;
  try {
    await seedAndOpen(driver, planner.tasks, planner.blocks);
    const intervals: number[] = [];
    let own = 0;
    let total = 0;
    for (let d = 0; d < DRAGS; d++) {
      const r = await js<{ x: number; y: number; width: number; height: number }>(
        // In the large planner the schedule starts below the window.
        `const block = document.querySelector('[data-instance-id]');
         block.scrollIntoView({ block: 'center' });
         const r = block.getBoundingClientRect();
         return { x: r.x, y: r.y, width: r.width, height: r.height };`,
      );
      const x0 = Math.round(r.x + r.width / 2);
      const y0 = Math.round(r.y + 10);
      const dy = d % 2 === 0 ? DISTANCE : -DISTANCE;
      await js(`(${startRecording.toString()})()`);
      const actions = driver.actions({ async: true }).move({ x: x0, y: y0, origin: Origin.VIEWPORT }).press();
      for (let i = 1; i <= STEPS; i++) {
        actions.move({ x: x0, y: Math.round(y0 + (dy * i) / STEPS), origin: Origin.VIEWPORT, duration: MOVE_MS });
      }
      await actions.release().perform();
      const rec = await js<Recording>(
        'window.__pacingStop(); return { frames: window.__frames, moves: window.__moves };',
      );
      const a = analyse(rec);
      intervals.push(...a.intervals);
      own += a.own;
      total += a.total;
    }
    return `${policy.padEnd(9)} ${planner.name.padEnd(6)} frame interval median ${median(intervals).toFixed(1)} ms, p90 ${quantile(intervals, 0.9).toFixed(1)} ms; moves drawn in a frame of their own ${((100 * own) / total).toFixed(0)} % (${own}/${total}, ${DRAGS} drags of ${STEPS} steps of ${MOVE_MS} ms)`;
  } finally {
    await session.stop();
  }
}

export async function main(policies: string[] = ['never', 'always']): Promise<void> {
  if (!process.env.DISPLAY) throw new Error('dragPacing needs an X display (DISPLAY)');
  const lines: string[] = [];
  for (const policy of policies) {
    for (const planner of PLANNERS) {
      const line = await measurePolicy(policy, planner);
      console.log(line);
      lines.push(line);
    }
  }
  console.log('== drag frame pacing in the app (WebKit), per hardware-acceleration policy and planner size');
  for (const line of lines) console.log(line);
}
