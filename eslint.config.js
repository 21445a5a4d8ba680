// Lint of the page, its tests, the end-to-end tests and the benchmarks: the
// language's and TypeScript's recommended rules, and React's rules of hooks
// (hooks called unconditionally, effect and memo dependencies complete).
import { defineConfig } from 'eslint/config';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

export default defineConfig(
  { ignores: ['build/**', 'dist/**', 'node_modules/**'] },
  // A suppression that no longer suppresses anything is an error too, so none outlives its reason.
  { linterOptions: { reportUnusedDisableDirectives: 'error' } },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
);
