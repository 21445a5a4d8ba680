import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { startPageServer } from '../../e2e/support/server';
import { servePageFrom } from '../dnd/dragBench';

// Where the page's first render spends its time: a sampling profile of
// opening the empty planner in Chromium with V8's compilers off (the app's
// WebKit runs a first start's script in its interpreter too), summed over
// several opens. Prints the functions with the most self time and the most
// time including what they call; "(program)" is the engine's own work
// (style, layout, paint). A measurement, not a test:
//   DAYLOFT_BUILD_DIR=build [DAYLOFT_PROFILE_DIST=dir] node bench/host/firstRender.mjs [opens]
// DAYLOFT_PROFILE_DIST may name an unminified page build (npx vite build
// --minify false --outDir dir) served in place of the embedded one, so that
// the profile shows readable names. Confirm a lead with the start-up
// benchmark against the floor: time the engine spends later in the frame
// instead does not show here.

interface Node {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  children?: number[];
}
interface Profile {
  nodes: Node[];
  samples: number[];
  timeDeltas: number[];
}

const keyOf = (n: Node) => `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`;

/** Adds each sample's time to its function (`self`) and, once per sample, to every function on its stack (`total`). */
function add(profile: Profile, self: Map<string, number>, total: Map<string, number>) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  profile.samples.forEach((id, i) => {
    const ms = profile.timeDeltas[i] / 1000;
    const leaf = keyOf(byId.get(id)!);
    self.set(leaf, (self.get(leaf) ?? 0) + ms);
    const onStack = new Set<string>();
    for (let at: number | undefined = id; at !== undefined; at = parent.get(at)) onStack.add(keyOf(byId.get(at)!));
    for (const key of onStack) total.set(key, (total.get(key) ?? 0) + ms);
  });
}

function print(title: string, times: Map<string, number>, opens: number, count: number) {
  console.log(title);
  for (const [key, ms] of [...times].sort((a, b) => b[1] - a[1]).slice(0, count)) {
    console.log(`${(ms / opens).toFixed(1).padStart(8)} ms  ${key}`);
  }
}

export async function main(): Promise<void> {
  const opens = Number(process.argv[2] ?? 10);
  const dist = process.env.DAYLOFT_PROFILE_DIST;
  const server = await startPageServer();
  const browser = await launchChromium({ args: ['--js-flags=--jitless'] });
  const self = new Map<string, number>();
  const total = new Map<string, number>();
  try {
    for (let i = 0; i < opens; i++) {
      // A fresh context each time: empty storage, as on a first start.
      const { page } = await newAppPage(browser, { height: 900 });
      if (dist) await servePageFrom(page, dist);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
      await cdp.send('Profiler.start');
      await page.goto(server.url);
      await page.waitForTimeout(500);
      add(((await cdp.send('Profiler.stop')) as { profile: Profile }).profile, self, total);
      await page.context().close();
    }
    console.log(`Opening the empty planner, Chromium without JIT, per open (mean of ${opens}):`);
    print('--- self time', self, opens, 25);
    print('--- time including what is called', total, opens, 50);
  } finally {
    await browser.close();
    await server.stop();
  }
}
