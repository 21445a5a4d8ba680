import { describe, expect, it, vi } from 'vitest';
import { newUuid } from './ids';

describe('newUuid', () => {
  const canonicalV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('uses randomUUID where present', () => {
    const source = { randomUUID: () => '0C4F6F9A-1B2C-4D3E-8F40-123456789ABC', getRandomValues: vi.fn() } as unknown as Crypto;
    expect(newUuid(source)).toBe('0c4f6f9a-1b2c-4d3e-8f40-123456789abc');
    expect(source.getRandomValues).not.toHaveBeenCalled();
  });

  it.each([
    ['all bits clear', 0x00, '00000000-0000-4000-8000-000000000000'],
    ['all bits set', 0xff, 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
  ])('builds one from getRandomValues with %s, setting version and variant', (_name, fill, expected) => {
    const source = { getRandomValues: (a: Uint8Array) => a.fill(fill) } as unknown as Crypto;
    expect(newUuid(source)).toBe(expected);
  });

  it('gives distinct canonical version-4 ids from the platform source, never from Math.random', () => {
    const random = vi.spyOn(Math, 'random');
    const fallback = { getRandomValues: (a: Uint8Array) => globalThis.crypto.getRandomValues(a) } as unknown as Crypto;
    const made = [...Array.from({ length: 50 }, () => newUuid()), ...Array.from({ length: 50 }, () => newUuid(fallback))];
    for (const id of made) expect(id).toMatch(canonicalV4);
    expect(new Set(made).size).toBe(made.length);
    expect(random).not.toHaveBeenCalled();
    random.mockRestore();
  });

  it('fails plainly without a strong source', () => {
    expect(() => newUuid({} as Crypto)).toThrow('No cryptographically strong random source');
  });
});
