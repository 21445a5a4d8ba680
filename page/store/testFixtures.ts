// Small builders shared by the store's tests.
import { makeTimeBlock } from './timeBlocks';
import type { Outcome, StoreState } from './state';
import type { Task, TimeBlock } from './types';
import type { StepContext } from './operations';
import { MemoryStorage } from './memoryStorage';
import { itemBytes, STORAGE_QUOTA_BYTES } from './usage';

export const at = (y: number, m: number, d: number, h = 0, min = 0): Date => new Date(y, m - 1, d, h, min);

/** A fixed instant on an ordinary day, 10:00 local time. */
export const NOW = at(2026, 12, 14, 10).getTime();

export function context(now = NOW): StepContext {
  let n = 0;
  return { now, newId: () => `uuid-${++n}` };
}

export const task = (id: string, extra: Partial<Task> = {}): Task => ({ id, content: `${id} text`, createdAtMs: 1_000, ...extra });

export function block(source: Task, start: Date, minutes = 30, stamp = 1): TimeBlock {
  const instanceId = `${source.id}-${stamp}`;
  return makeTimeBlock({ ...source, duration: 1, instanceId }, start, start.getTime() + minutes * 60_000, instanceId);
}

export function storeState(partial: Partial<StoreState> = {}): StoreState {
  return { brainDumpTasks: [], goalTasks: [], scheduledTasks: [], rememberedDay: 'Mon Dec 14 2026', ...partial };
}

export const notes = (o: Outcome) =>
  o.effects.flatMap((e) => (e.type === 'notify' ? [[e.title, e.description, e.variant, e.delayMs].filter((x) => x !== undefined)] : []));
export const logs = (o: Outcome) => o.effects.flatMap((e) => (e.type === 'console' ? [[e.level, ...e.args]] : []));
/** The keys a step saves, in order. */
export const writes = (o: Outcome) => o.effects.flatMap((e) => (e.type === 'save' ? [e.key] : []));

export const idsOf = (list: readonly Task[]) => list.map((t) => t.id);
export const instancesOf = (list: readonly TimeBlock[]) => list.map((b) => b.instanceId);

/** Local wall-clock reading of an instant: [y, m, d, h, min]. */
export function wall(ms: number): number[] {
  const d = new Date(ms);
  return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes()];
}

/** A storage that refuses a write taking it past its quota, counted as WebKit counts. */
export class QuotaStorage extends MemoryStorage {
  constructor(readonly quota = STORAGE_QUOTA_BYTES) {
    super();
  }

  usage(): number {
    return Object.entries(this.entries()).reduce((sum, [k, v]) => sum + itemBytes(k, v), 0);
  }

  override setItem(key: string, value: string): void {
    if (this.quota === Infinity) return super.setItem(key, value);
    const before = this.getItem(key);
    const next = this.usage() - (before === null ? 0 : itemBytes(key, before)) + itemBytes(key, String(value));
    if (next > this.quota) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    super.setItem(key, value);
  }
}
