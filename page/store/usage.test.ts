import { describe, expect, it } from 'vitest';
import { itemBytes, storedBytes } from './usage';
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
