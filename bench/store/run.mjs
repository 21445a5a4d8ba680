// Runs the store benchmark: node bench/store/run.mjs [sizes...]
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
  const { main } = await runner.import('/bench/store/storeBench.ts');
  const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
  main(sizes.length ? sizes : undefined);
  await runner.close();
} finally {
  await server.close();
}
