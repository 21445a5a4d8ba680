import { describe, expect, it } from 'vitest';
import { itemBytes, NEARLY_FULL_SHARE, STORAGE_QUOTA_BYTES, storedBytes } from './usage';
import { UsageMeter } from './usageMeter';
import { MemoryStorage } from './memoryStorage';
import { serializeListSized } from './persistence';
import { task } from './testFixtures';

describe('storedBytes: one byte a character when all are Latin-1, else two', () => {
  it.each([
    ['empty text', '', 0],
    ['ASCII', 'abc', 3],
    ['Latin-1 letters and the last Latin-1 character', 'café\u00ff', 5],
    ['the first character beyond Latin-1', 'ab\u0100', 6],
    ['a curly quote', 'it\u2019s', 8],
    ['an emoji (two UTF-16 units)', 'ok 🎉', 10],
    ['a lone surrogate', 'half \uD83D', 12],
  ])('%s', (_name, text, bytes) => {
    expect(storedBytes(text)).toBe(bytes);
  });

  it('counts the key and the value of an item apart', () => {
    expect(itemBytes('brainDumpTasks', '[🎉]')).toBe(14 + 8);
  });
});

describe('serializeListSized', () => {
  it.each([
    ['an empty list', []],
    ['Latin-1 tasks', [task('a', { content: 'Café au lait' }), task('b')]],
    ['one task beyond Latin-1 among others', [task('a'), task('b', { content: 'Plan \u201cQ1\u201d' }), task('c')]],
    ['an emoji', [task('a', { content: 'Party 🎉' })]],
    // JSON.stringify escapes lone surrogates, so the stored text is ASCII.
    ['a lone surrogate', [task('a', { content: 'half \uD83D' })]],
  ])('gives the bytes of its text for %s', (_name, list) => {
    const { value, bytes } = serializeListSized(list);
    expect(bytes).toBe(storedBytes(value));
    // The same records again come from the cache and give the same figure.
    expect(serializeListSized(list)).toEqual({ value, bytes });
  });
});

describe('UsageMeter', () => {
  it('counts nothing before it has measured, then every item and each later write or removal', () => {
    const storage = new MemoryStorage();
    storage.setItem('a', 'xyz');
    storage.setItem('b\u2019', 'q');
    const meter = new UsageMeter();
    meter.record('a', 100);
    expect(meter.total).toBe(0);
    meter.measure(storage);
    // The key beyond Latin-1 counts two bytes a character, its value one.
    expect(meter.total).toBe(1 + 3 + 4 + 1);
    // Measuring again does not count the items twice.
    meter.measure(storage);
    expect(meter.total).toBe(9);
    meter.record('a', 50);
    meter.record('new', 7);
    expect(meter.total).toBe(50 + 5 + 7);
    meter.record('a', 0);
    meter.record('a', 0);
    expect(meter.total).toBe(12);
  });

  it.each([
    ['just below the share', STORAGE_QUOTA_BYTES * NEARLY_FULL_SHARE - 1, false],
    ['exactly at the share', STORAGE_QUOTA_BYTES * NEARLY_FULL_SHARE, false],
    ['one byte past the share', STORAGE_QUOTA_BYTES * NEARLY_FULL_SHARE + 1, true],
  ])('is nearly full %s: %s', (_name, bytes, nearlyFull) => {
    const meter = new UsageMeter();
    meter.measure(new MemoryStorage());
    meter.record('big', bytes);
    expect(meter.nearlyFull).toBe(nearlyFull);
  });
});
