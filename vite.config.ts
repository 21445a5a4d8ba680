import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The document lives in page/files/ and the images beside it in page/files/public/,
// so that they land in dist/ under exactly the keys the host embeds.
export default defineConfig({
  root: here('./page/files'),
  publicDir: here('./page/files/public'),
  base: '/',
  // The development server (scripts/dev.sh) is where the host's development
  // build looks for the page: loopback only, and this port or none.
  server: { host: '127.0.0.1', port: 8080, strictPort: true, fs: { allow: [here('.')] } },
  // The document's script lies beside the root (../view/main.tsx), which the
  // dev server asks for as /view/main.tsx; a build resolves it by file path.
  resolve: { alias: [{ find: /^\/view\//, replacement: `${here('./page/view')}/` }] },
  plugins: [react()],
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
    // One script bundle and one stylesheet: the host serves exactly these.
    modulePreload: false,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        // Name the one stylesheet after the entry, like the script bundle.
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
});
