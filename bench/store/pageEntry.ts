// The store benchmark as run inside the app's page: bundled for the browser
// by webkit.ts and called through WebDriver, against the engine's own local
// storage on the app's origin.
import { runSize, type SizeResult } from './storeBench';

function localStorageOf(items: Record<string, string>): Storage {
  localStorage.clear();
  for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  return localStorage;
}

export function run(size: number, sampleShare: number): SizeResult {
  try {
    return runSize(size, localStorageOf, sampleShare);
  } finally {
    localStorage.clear();
  }
}

/** The smallest step of performance.now() seen, in ms. */
export function clockStep(): number {
  let step = Infinity;
  let last = performance.now();
  for (let i = 0; i < 1e6 && step > 0.001; i++) {
    const t = performance.now();
    if (t > last) {
      step = Math.min(step, t - last);
      last = t;
    }
  }
  return step;
}
