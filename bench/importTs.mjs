// Loads a TypeScript module of the project through Vite's module runner, which
// compiles the sources on the fly, runs `use` with it and closes the runner.
import { createServer, createServerModuleRunner } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));

export async function withTsModule(path, use) {
  const server = await createServer({
    root,
    configFile: false,
    logLevel: 'error',
    server: { middlewareMode: true, hmr: false, ws: false },
    appType: 'custom',
  });
  try {
    const runner = createServerModuleRunner(server.environments.ssr, { hmr: false });
    await use(await runner.import(path));
    await runner.close();
  } finally {
    await server.close();
  }
}
