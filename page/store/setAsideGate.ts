import type { LoadResult } from './persistence';
import type { SetAsideEntry, SetAsideStore } from './setAside';
import type { StorageLike } from './state';

export interface SetAsideGateOptions {
  /** Where the unreadable data is kept. */
  store: SetAsideStore;
  /** The local storage that the lists and earlier copies are in. */
  storage: StorageLike;
  log: Pick<Console, 'error'>;
  /** What loading could not read, and what an earlier version kept beside the lists. */
  loaded: Pick<LoadResult, 'setAside' | 'earlierSetAside'>;
  /** An earlier copy's key was removed from local storage. */
  removed(storageKey: string): void;
  /** The data is kept and every list may be written; `found` when this start found unreadable data. */
  kept(found: boolean): void;
  /**
   * The data could not be kept and the lists holding it stay as stored.
   * `firstAttempt` until the user has been told about set-aside data;
   * `blocking` while some list is still closed to writes.
   */
  failed(firstAttempt: boolean, blocking: boolean): void;
}

/**
 * Holds back the writes of every list whose unreadable data is not yet kept
 * in the set-aside store, so that nothing stored is overwritten unseen. The
 * gate opens once the data is kept; when keeping fails, the next write to a
 * closed list tries again. Copies that an earlier version kept in local
 * storage are moved along and their keys removed, freeing room for the lists.
 */
export class SetAsideGate {
  /** Unreadable data found at loading, not yet kept. */
  private unreadable: SetAsideEntry[];
  /** Set-aside data that an earlier version kept in local storage, to be moved. */
  private earlierCopies: LoadResult['earlierSetAside'];
  /** Lists that may not be written until their unreadable data is kept. */
  private readonly closedKeys: Set<string>;
  private phase: 'idle' | 'keeping' | 'failed' = 'idle';
  private attempt: Promise<void> = Promise.resolve();
  private reported = false;

  constructor(private readonly options: SetAsideGateOptions) {
    this.unreadable = options.loaded.setAside;
    this.earlierCopies = options.loaded.earlierSetAside;
    this.closedKeys = new Set(this.unreadable.map((entry) => entry.key));
  }

  /** Whether writes of `key` are held back. */
  closes(key: string): boolean {
    return this.closedKeys.has(key);
  }

  /** While data is being kept, storage is about to shrink. */
  get keeping(): boolean {
    return this.phase === 'keeping';
  }

  /** True the first time only: the user is told once per session that data was set aside. */
  claimReport(): boolean {
    if (this.reported) return false;
    this.reported = true;
    return true;
  }

  /** Starts keeping the data again when the last attempt failed. */
  retryIfFailed(): void {
    if (this.phase === 'failed') this.keep();
  }

  /** Starts keeping whatever is still to be kept, unless an attempt is under way. */
  keep(): void {
    if (this.phase === 'keeping') return;
    const entries = [...this.unreadable, ...this.earlierCopies.flatMap((e) => e.entries)];
    if (entries.length === 0 && this.earlierCopies.length === 0) return;
    this.phase = 'keeping';
    const firstAttempt = !this.reported;
    this.attempt = this.options.store.keep(entries).then(
      () => {
        this.phase = 'idle';
        const found = this.unreadable.length > 0;
        this.unreadable = [];
        this.closedKeys.clear();
        this.removeEarlierCopies();
        this.options.kept(found);
      },
      (error: unknown) => {
        this.phase = 'failed';
        this.options.log.error('Could not set aside unreadable stored data; the lists holding it were left as stored:', error);
        this.options.failed(firstAttempt, this.unreadable.length > 0);
      },
    );
  }

  /** Settles once the latest attempt has ended, kept or not. */
  settled(): Promise<void> {
    return this.attempt;
  }

  private removeEarlierCopies(): void {
    for (const { storageKey } of this.earlierCopies) {
      try {
        this.options.storage.removeItem(storageKey);
        this.options.removed(storageKey);
      } catch (error) {
        this.options.log.error(`Could not remove "${storageKey}":`, error);
      }
    }
    this.earlierCopies = [];
  }
}
