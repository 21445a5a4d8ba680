#!/usr/bin/env node
// Start-up benchmark of the desktop host (a measurement, not a test).
//
// For each run it starts the benchmark build of the app and, alternately, the
// same shell loading an empty document instead of the page, each in fresh XDG
// folders (a first start, empty caches), and records
//   - the time from exec to the web view's load-finished (monotonic clock),
//   - the time from exec to the first frame with the page's content drawn
//     (load-finished comes before the page's script has drawn anything),
//   - the proportional set size (PSS) of the whole process tree (the app and
//     WebKit's web and network processes) once the load has settled.
// The screen-based measure against the floor shell is bench/host/floor.sh.
// Figures are reported as page / empty ratios of medians from the same run,
// because the machine is shared and absolute times drift.
// It also lists the stored (Brotli) and served bytes of every embedded asset.
//
// Usage: DISPLAY=:N node bench/host/startup.mjs [runs]   (default 7 runs each)
// Env:   DAYLOFT_BUILD_DIR (default: the checkout's build/), SETTLE_MS (default 2000)
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const buildDir = process.env.DAYLOFT_BUILD_DIR ?? resolve(dirname(fileURLToPath(import.meta.url)), '../../build');
const runs = Number(process.argv[2] ?? 7);
const settleMs = Number(process.env.SETTLE_MS ?? 2000);
if (!process.env.DISPLAY) {
  console.error('startup.mjs needs an X display (DISPLAY)');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function children() {
  const byParent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(name));
    } catch {
      // the process ended meanwhile
    }
  }
  return byParent;
}

function treeOf(pid) {
  const byParent = children();
  const tree = [];
  const queue = [pid];
  while (queue.length) {
    const p = queue.shift();
    tree.push(p);
    queue.push(...(byParent.get(p) ?? []));
  }
  return tree;
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
  } catch {
    return 0;
  }
}

function startBus() {
  return new Promise((resolve, reject) => {
    const child = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1', '--nosyslog'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    createInterface({ input: child.stdout }).once('line', (address) => resolve({ child, address: address.trim() }));
    child.once('error', reject);
  });
}

async function measure(binary, home, bus) {
  const start = process.hrtime.bigint(); // CLOCK_MONOTONIC, as the app's report
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const exited = new Promise((r) => child.once('exit', r));
  const reported = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${binary} did not draw its content in 60 s`)), 60_000);
    const seen = {};
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = /^(load-finished|content-drawn) (\d+)$/.exec(line);
      if (!match) return;
      seen[match[1]] = BigInt(match[2]);
      if (seen['load-finished'] !== undefined && seen['content-drawn'] !== undefined) {
        clearTimeout(timer);
        resolve(seen);
      }
    });
  });
  await sleep(settleMs);
  const tree = treeOf(child.pid);
  const pss = tree.reduce((sum, pid) => sum + pssKiB(pid), 0);
  child.kill('SIGTERM');
  await exited;
  await sleep(300); // let WebKit's helpers go before the next run
  return {
    ms: Number(reported['load-finished'] - start) / 1e6,
    drawnMs: Number(reported['content-drawn'] - start) / 1e6,
    pssKiB: pss,
    processes: tree.length,
  };
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const variants = {
  page: join(buildDir, 'host', 'dayloft-bench'),
  empty: join(buildDir, 'host', 'dayloft-bench-blank'),
};
const bus = await startBus();
const results = { page: [], empty: [] };
try {
  for (let i = 0; i < runs; i++) {
    for (const name of i % 2 ? ['empty', 'page'] : ['page', 'empty']) {
      const home = mkdtempSync(join(tmpdir(), `dayloft-bench-${name}-`));
      results[name].push(await measure(variants[name], home, bus));
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  }
} finally {
  bus.child.kill('SIGTERM');
}

const summary = {};
for (const name of Object.keys(results)) {
  summary[name] = {
    loadMs: median(results[name].map((r) => r.ms)),
    drawnMs: median(results[name].map((r) => r.drawnMs)),
    pssMiB: median(results[name].map((r) => r.pssKiB)) / 1024,
    processes: median(results[name].map((r) => r.processes)),
  };
  console.log(
    `${name.padEnd(6)} exec->load-finished ms: ${results[name].map((r) => r.ms.toFixed(0)).join(' ')}` +
      ` | exec->content-drawn ms: ${results[name].map((r) => r.drawnMs.toFixed(0)).join(' ')}` +
      ` | PSS MiB: ${results[name].map((r) => (r.pssKiB / 1024).toFixed(1)).join(' ')}`,
  );
}
console.log(`runs: ${runs} each, first starts (fresh folders), settle ${settleMs} ms`);
console.log(
  `median exec->load-finished: page ${summary.page.loadMs.toFixed(0)} ms, empty ${summary.empty.loadMs.toFixed(0)} ms, ratio ${(summary.page.loadMs / summary.empty.loadMs).toFixed(2)}`,
);
console.log(
  `median exec->content-drawn: page ${summary.page.drawnMs.toFixed(0)} ms, empty ${summary.empty.drawnMs.toFixed(0)} ms, ratio ${(summary.page.drawnMs / summary.empty.drawnMs).toFixed(2)}`,
);
console.log(
  `median PSS of the process tree (${summary.page.processes} processes): page ${summary.page.pssMiB.toFixed(1)} MiB, empty ${summary.empty.pssMiB.toFixed(1)} MiB, ratio ${(summary.page.pssMiB / summary.empty.pssMiB).toFixed(2)}`,
);

console.log('\nembedded assets (stored = Brotli bytes in the executable, served = bytes answered):');
const listing = execFileSync(join(buildDir, 'host', 'dayloft-serve'), ['--list'], { encoding: 'utf8' });
let stored = 0;
let served = 0;
for (const line of listing.trim().split('\n')) {
  const [key, s, r] = line.split('\t');
  stored += Number(s);
  served += Number(r);
  console.log(`  ${key.padEnd(40)} stored ${s.padStart(8)}  served ${r.padStart(8)}  (${((100 * Number(s)) / Number(r)).toFixed(0)}%)`);
}
console.log(`  ${'total'.padEnd(40)} stored ${String(stored).padStart(8)}  served ${String(served).padStart(8)}`);
