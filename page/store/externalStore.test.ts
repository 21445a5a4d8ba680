// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, renderHook } from '@testing-library/react';
import { useExternalStore, valueStore } from './externalStore';

afterEach(cleanup);

// The contract that every external store keeps is one table run against
// each of them, in view/externalStores.test.ts.
describe('valueStore', () => {
  it('keeps the very value it was given', () => {
    const value = { n: 1 };
    const store = valueStore({ n: 0 });
    store.set(value);
    expect(store.getSnapshot()).toBe(value);
  });
});

describe('useExternalStore', () => {
  it('reads the current value and redraws with each new one, also one set before its subscription', () => {
    const store = valueStore('first');
    store.set('before mount');
    const { result, unmount } = renderHook(() => useExternalStore(store));
    expect(result.current).toBe('before mount');
    act(() => store.set('after'));
    expect(result.current).toBe('after');
    unmount();
    // An unmounted view no longer listens.
    store.set('later');
    expect(result.current).toBe('after');
  });
});
