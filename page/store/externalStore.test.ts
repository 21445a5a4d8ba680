// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, renderHook } from '@testing-library/react';
import { useExternalStore, valueStore } from './externalStore';

afterEach(cleanup);

describe('valueStore', () => {
  it('tells each subscription of every new value in order, until it unsubscribes', () => {
    const store = valueStore(0);
    const seen: string[] = [];
    const b = (v: number) => seen.push(`b${v}`);
    const offA = store.subscribe((v) => {
      seen.push(`a${v}`);
      // Unsubscribing while being told still lets the others hear this value.
      if (v === 2) offA();
    });
    store.subscribe(b);
    const offB2 = store.subscribe(b);
    store.set(1);
    store.set(2);
    offB2();
    offB2();
    store.set(3);
    expect(seen).toEqual(['a1', 'b1', 'b1', 'a2', 'b2', 'b2', 'b3']);
    expect(store.getSnapshot()).toBe(3);
  });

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
