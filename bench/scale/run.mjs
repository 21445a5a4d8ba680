// Runs the scale benchmark in Chromium against the page embedded in a build:
//   DAYLOFT_BUILD_DIR=/path/to/build node bench/scale/run.mjs [snapshot|trace|profile [TASKS]]
// DAYLOFT_BENCH_DIST=DIR measures the page built into DIR instead (npx vite build --outDir DIR).
// In the app's own WebKit, with the largest list the storage takes (or TASKS):
//   DISPLAY=:N DAYLOFT_BUILD_DIR=/path/to/build node bench/scale/run.mjs webkit [TASKS]
import { withTsModule } from '../importTs.mjs';

const [mode, tasks] = process.argv.slice(2);
if (mode === 'webkit') {
  await withTsModule('/bench/scale/webkitLargest.ts', (bench) => bench.webkit(tasks ? Number(tasks) : undefined));
} else {
  await withTsModule('/bench/scale/scaleBench.ts', (bench) =>
    mode === 'snapshot' || mode === 'trace' || mode === 'profile' ? bench[mode](Number(tasks ?? 2000)) : bench.main(),
  );
}
