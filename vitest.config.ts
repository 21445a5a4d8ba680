import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// Store rules depend on local calendar arithmetic, so the store's tests run
// once per time zone: UTC, one with a DST change at 02:00 and one where the
// clocks jump at midnight (the day then starts at 01:00).
const storeZones = ['UTC', 'Europe/Berlin', 'America/Santiago'];

export default defineConfig({
  plugins: [react()],
  test: {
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
          testTimeout: 60_000,
          hookTimeout: 120_000,
        },
      },
    ],
  },
});
