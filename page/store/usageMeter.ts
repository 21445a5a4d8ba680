import type { StorageLike } from './state';
import { itemBytes, NEARLY_FULL_SHARE, STORAGE_QUOTA_BYTES } from './usage';

/**
 * How many bytes local storage holds for the origin: every item measured
 * once, then kept up with each write and removal, so that the store never
 * walks the whole storage again.
 */
export class UsageMeter {
  /** Bytes of each key; undefined until measured, and nothing is counted before. */
  private bytesByKey: Map<string, number> | undefined;
  private totalBytes = 0;

  /** Measures what every stored item takes; later calls change nothing. */
  measure(storage: StorageLike): void {
    if (this.bytesByKey) return;
    this.bytesByKey = new Map();
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      const value = key === null ? null : storage.getItem(key);
      if (key !== null && value !== null) this.record(key, itemBytes(key, value));
    }
  }

  /** Notes that `key` now takes `bytes`, key included; 0 when it was removed. */
  record(key: string, bytes: number): void {
    if (!this.bytesByKey) return;
    this.totalBytes += bytes - (this.bytesByKey.get(key) ?? 0);
    if (bytes === 0) this.bytesByKey.delete(key);
    else this.bytesByKey.set(key, bytes);
  }

  get total(): number {
    return this.totalBytes;
  }

  /** Whether usage has passed the share of the quota at which the user is warned. */
  get nearlyFull(): boolean {
    return this.totalBytes > STORAGE_QUOTA_BYTES * NEARLY_FULL_SHARE;
  }
}
