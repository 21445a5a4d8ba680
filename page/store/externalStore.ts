import { useSyncExternalStore } from 'react';

/**
 * A value that lives outside the view tree (the task store's state, the
 * notification queue, the block being resized) and that views read through
 * `useExternalStore`, so every such value is read the same way and a view
 * never keeps a copy of it that could fall behind.
 */
export interface ExternalStore<T> {
  /** The current value: the very same object until it is replaced. */
  getSnapshot(): T;
  /** Calls the listener with each new value; returns the unsubscribe, which may be called twice. */
  subscribe(listener: (value: T) => void): () => void;
}

export interface ValueStore<T> extends ExternalStore<T> {
  /** Replaces the value and tells every listener, in the order they subscribed. */
  set(value: T): void;
}

/** A value and its listeners. */
export function valueStore<T>(initial: T): ValueStore<T> {
  let value = initial;
  const listeners = new Set<(value: T) => void>();
  return {
    getSnapshot: () => value,
    set(next: T) {
      value = next;
      // A listener may unsubscribe while being told; tell those of the moment.
      for (const listener of [...listeners]) listener(next);
    },
    subscribe(listener: (value: T) => void) {
      // Each subscription has its own wrapper, so one function subscribed twice is told twice.
      const own = (v: T) => listener(v);
      listeners.add(own);
      return () => {
        listeners.delete(own);
      };
    },
  };
}

/** The store's current value; the calling view redraws whenever it is replaced. */
export function useExternalStore<T>(store: ExternalStore<T>): T {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
