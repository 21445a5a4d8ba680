// The page's side of the backup benchmark, bundled by backupWrite.ts and
// called through WebDriver on the app's origin: the plan of a loaded store,
// its plan file text, and the message that hands it to the host.
import { loadState } from '../../page/store/persistence';
import { listsHeld, planFileText } from '../../page/store/planFile';
import type { StoreState } from '../../page/store/state';
import { hostChannel } from '../../page/view/hostPlan';
import { memoryStorageOf, seed } from '../store/storeBench';

let items: Record<string, string> = {};
let state: StoreState | undefined;
let text = '';
let savedAt = 0;

const now = () => performance.timeOrigin + performance.now();

function loaded(): StoreState {
  return loadState(memoryStorageOf(items), Date.now()).state;
}

/** Seeds a plan of `blocks` blocks; the plan file's length in characters. */
export function prepare(blocks: number): number {
  items = seed(blocks);
  state = loaded();
  savedAt = Date.now();
  text = planFileText(state, savedAt);
  return text.length;
}

/**
 * Ms to make the plan text. `cold`: from a store just loaded, whose records
 * have not been serialised yet; otherwise from one whose records' stored
 * form is cached, as after the start's writes and after every change.
 */
export function makeText(cold: boolean): number {
  if (cold || !state) state = loaded();
  savedAt = Date.now();
  const t0 = performance.now();
  text = planFileText(state, savedAt);
  return performance.now() - t0;
}

/**
 * Hands the plan to the host as a rollover does (written at once rather than
 * after a quiet moment). Returns when, in epoch ms, the message was posted,
 * and how long the call itself took.
 */
export function post(): { at: number; callMs: number } {
  const host = hostChannel();
  if (!host) throw new Error('no host channel: this is not the app on its own origin');
  const at = now();
  host.send({ text, held: listsHeld(state!), savedAt, now: true });
  return { at, callMs: now() - at };
}
