import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// Store rules depend on local calendar arithmetic, so the store's tests run
// once per time zone: UTC, one with a DST change at 02:00 and one where the
// clocks jump at midnight (the day then starts at 01:00).
const storeZones = ['UTC', 'Europe/Berlin', 'America/Santiago'];

export default defineConfig({
  plugins: [react()],
  resolve: {
    // Preact ships separate CommonJS and ES module builds, each with its own
    // state. Libraries are taken as their ES module builds and run through
    // Vite, so that every view shares one instance of the view layer.
    mainFields: ['module', 'main'],
    // "react" and "react-dom" are Preact's compatibility layer (see
    // package.json); the testing library's act() is Preact's own.
    alias: { 'react-dom/test-utils': 'preact/test-utils' },
  },
  test: {
    server: { deps: { inline: [/@testing-library\/react/] } },
    // Limits for a 2-core machine busy with a build beside the tests: a view
    // case that takes 2 s alone has taken over 5 s there.
    testTimeout: 30_000,
    hookTimeout: 60_000,
    projects: [
      ...storeZones.map((tz) => ({
        extends: true as const,
        test: {
          name: `store ${tz}`,
          include: ['page/store/**/*.test.ts'],
          environment: 'node',
          pool: 'forks' as const,
          env: { TZ: tz },
        },
      })),
      {
        extends: true as const,
        test: {
          name: 'view',
          include: ['page/view/**/*.test.{ts,tsx}', 'page/theme/**/*.test.{ts,tsx}'],
          setupFiles: ['page/view/testSetup.ts'],
          environment: 'jsdom',
          env: { TZ: 'Europe/Berlin' },
        },
      },
      {
        extends: true as const,
        test: {
          name: 'e2e',
          include: ['e2e/**/*.test.ts'],
          environment: 'node',
          pool: 'forks' as const,
          fileParallelism: false,
          // Starting WebKit's processes alone can take a minute on a busy machine.
          testTimeout: 120_000,
          hookTimeout: 180_000,
        },
      },
    ],
  },
});
