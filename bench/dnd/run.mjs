// Runs the drag benchmark in Chromium against the page embedded in a build:
//   DAYLOFT_BUILD_DIR=/path/to/build node bench/dnd/run.mjs [profile|ab]
import { withTsModule } from '../importTs.mjs';

const scripts = { profile: '/bench/dnd/profile.ts', ab: '/bench/dnd/abDrops.ts' };
const script = scripts[process.argv[2]] ?? '/bench/dnd/dragBench.ts';
await withTsModule(script, ({ main }) => main());
