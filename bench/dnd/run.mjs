// Runs the drag benchmark in Chromium against the page embedded in a build:
//   DAYLOFT_BUILD_DIR=/path/to/build node bench/dnd/run.mjs [profile|ab]
// Vite's module runner compiles the TypeScript sources on the fly.
import { createServer, createServerModuleRunner } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: 'custom',
});
try {
  const runner = createServerModuleRunner(server.environments.ssr, { hmr: false });
  const scripts = { profile: '/bench/dnd/profile.ts', ab: '/bench/dnd/abDrops.ts' };
  const script = scripts[process.argv[2]] ?? '/bench/dnd/dragBench.ts';
  const { main } = await runner.import(script);
  await main();
  await runner.close();
} finally {
  await server.close();
}
