// Every value kept outside the views is read through the same contract
// (getSnapshot/subscribe, see store/externalStore.ts); one table of stores
// runs the contract against each.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ExternalStore } from '../store/externalStore';
import { valueStore } from '../store/externalStore';
import { TaskStore } from '../store/taskStore';
import { MemoryStorage } from '../store/memoryStorage';
import { MemorySetAside } from '../store/setAside';
import { createNotificationQueue } from '../store/notifications';
import { resizeState, resizeStore } from './schedule/resizeState';
import { HOST_SETTINGS_EVENT, hostSettingsStore } from './hostSettings';

interface Subject {
  store: ExternalStore<unknown>;
  /** Makes a change that gives the store a new value; each call another one. */
  change(): void;
}

let changes = 0;
const subjects: [string, () => Subject][] = [
  ['a plain value store', () => {
    const store = valueStore(0);
    return { store, change: () => store.set(++changes) };
  }],
  ['the task store', () => {
    const store = new TaskStore(new MemoryStorage(), { now: () => Date.now() }, { notify: vi.fn(), setAside: new MemorySetAside() });
    return { store, change: () => store.operations.addBrainDumpTask(`task ${++changes}`) };
  }],
  ['the notification queue', () => {
    const store = createNotificationQueue();
    return { store, change: () => void store.raise('Title', `notification ${++changes}`) };
  }],
  ['the resize state', () => ({ store: resizeStore, change: () => resizeState.start(`block-${++changes}`) })],
  ['the host settings', () => ({
    store: hostSettingsStore(),
    change: () => void window.dispatchEvent(new CustomEvent(HOST_SETTINGS_EVENT, { detail: { notifyBlockStart: ++changes % 2 === 0 } })),
  })],
];

afterEach(() => resizeState.stop());

describe.each(subjects)('%s', (_name, make) => {
  it('hands out the very same snapshot until a change, then a new one, told to every subscription in order', () => {
    const { store, change } = make();
    const before = store.getSnapshot();
    expect(store.getSnapshot()).toBe(before);
    const told: [string, unknown][] = [];
    const twice = (value: unknown) => told.push(['twice', value]);
    store.subscribe((value) => told.push(['first', value]));
    store.subscribe(twice);
    store.subscribe(twice);
    change();
    const after = store.getSnapshot();
    expect(after).not.toBe(before);
    expect(store.getSnapshot()).toBe(after);
    // Each listener gets the new snapshot itself; one function subscribed twice is told twice.
    expect(told.map(([who, value]) => [who, value === after])).toEqual([
      ['first', true],
      ['twice', true],
      ['twice', true],
    ]);
  });

  it('tells nothing more after the unsubscribe, also to one that unsubscribes while being told; a second unsubscribe is harmless', () => {
    const { store, change } = make();
    const told: string[] = [];
    const offSelf = store.subscribe(() => {
      told.push('self');
      offSelf();
    });
    const offOther = store.subscribe(() => told.push('other'));
    const offKept = store.subscribe(() => told.push('kept'));
    change();
    offOther();
    offOther();
    change();
    offKept();
    change();
    expect(told).toEqual(['self', 'other', 'kept', 'kept']);
  });
});
