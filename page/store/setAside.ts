// Stored data that could not be read is kept here, outside local storage.
//
// Local storage is small (WebKit allows 5 MiB per origin over all keys and
// values) and holds the lists themselves. A copy of an unreadable list kept
// beside it could need as much room again, and when it does not fit, the list
// can never be replaced and every later change is refused. The origin's
// IndexedDB has a quota of its own, so a copy kept there never competes with
// the lists and the list key can always be written back.

/** Why a stored value was set aside. */
export type SetAsideReason = 'not valid JSON' | 'not a list' | 'unreadable elements' | 'kept by an earlier version';

/** One piece of stored data that could not be read, kept as it was. */
export interface SetAsideEntry {
  /** The storage key it was read from. */
  key: string;
  /** When it was set aside, as ISO text. */
  savedAt: string;
  reason: SetAsideReason;
  /** The stored text exactly as it was, or the JSON array of the unusable elements. */
  value: string;
}

/** Where set-aside data is kept. */
export interface SetAsideStore {
  /**
   * Keeps the entries that are not kept already (same key, same value).
   * Resolves once they are stored for good; rejects when they could not be.
   */
  keep(entries: readonly SetAsideEntry[]): Promise<void>;
}

export const SET_ASIDE_DATABASE = 'dayloft';
export const SET_ASIDE_OBJECT_STORE = 'setAside';
/** How console lines name the place, so that someone looking for the data finds it. */
export const SET_ASIDE_PLACE = `IndexedDB "${SET_ASIDE_DATABASE}", object store "${SET_ASIDE_OBJECT_STORE}"`;

const sameAs = (a: SetAsideEntry) => (b: SetAsideEntry) => a.key === b.key && a.value === b.value;

/**
 * The entries of `incoming` not kept yet, each once. A failure seen again
 * (for example after a quit before the list was written back) adds nothing.
 */
export function unkept(kept: readonly SetAsideEntry[], incoming: readonly SetAsideEntry[]): SetAsideEntry[] {
  const out: SetAsideEntry[] = [];
  for (const entry of incoming) {
    if (!kept.some(sameAs(entry)) && !out.some(sameAs(entry))) out.push(entry);
  }
  return out;
}

/**
 * Opens the set-aside database with its object store. A database that lacks
 * the store (made by someone opening it by hand) is upgraded to get it.
 */
function openDatabase(factory: IDBFactory, version?: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = version === undefined ? factory.open(SET_ASIDE_DATABASE) : factory.open(SET_ASIDE_DATABASE, version);
    open.onupgradeneeded = () => {
      if (!open.result.objectStoreNames.contains(SET_ASIDE_OBJECT_STORE)) {
        open.result.createObjectStore(SET_ASIDE_OBJECT_STORE, { autoIncrement: true });
      }
    };
    open.onerror = () => reject(open.error ?? new Error('IndexedDB could not be opened'));
    open.onsuccess = () => {
      const db = open.result;
      if (db.objectStoreNames.contains(SET_ASIDE_OBJECT_STORE)) {
        resolve(db);
        return;
      }
      const next = db.version + 1;
      db.close();
      openDatabase(factory, next).then(resolve, reject);
    };
  });
}

/** The page's set-aside store in the origin's IndexedDB. */
export function indexedDbSetAside(factory: IDBFactory | undefined = globalThis.indexedDB): SetAsideStore {
  return {
    async keep(entries) {
      if (!factory) throw new Error('IndexedDB is not available');
      const db = await openDatabase(factory);
      try {
        await new Promise<void>((resolve, reject) => {
          // A strict transaction completes only once the data is on disk.
          const tx = db.transaction(SET_ASIDE_OBJECT_STORE, 'readwrite', { durability: 'strict' });
          const objects = tx.objectStore(SET_ASIDE_OBJECT_STORE);
          const all = objects.getAll();
          all.onsuccess = () => {
            for (const entry of unkept(all.result as SetAsideEntry[], entries)) objects.add(entry);
          };
          tx.oncomplete = () => resolve();
          // A failed request aborts the transaction; nothing of it is kept.
          tx.onabort = () => reject(tx.error ?? new Error('The set-aside transaction was aborted'));
        });
      } finally {
        db.close();
      }
    },
  };
}

/** A set-aside store in memory, for tests and the benchmark. */
export class MemorySetAside implements SetAsideStore {
  readonly entries: SetAsideEntry[] = [];
  /** While set, keep() fails like a full or unavailable database. */
  failing = false;

  keep(entries: readonly SetAsideEntry[]): Promise<void> {
    if (this.failing) return Promise.reject(new DOMException('The quota has been exceeded.', 'QuotaExceededError'));
    this.entries.push(...unkept(this.entries, entries));
    return Promise.resolve();
  }
}
