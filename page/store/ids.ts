/**
 * A random version-4 UUID in lower-case canonical form, from the platform's
 * cryptographically strong source. randomUUID exists only in secure contexts,
 * so the page may have to build one from getRandomValues.
 */
export function newUuid(source: Crypto | undefined = globalThis.crypto): string {
  if (source && typeof source.randomUUID === 'function') {
    return source.randomUUID().toLowerCase();
  }
  if (!source || typeof source.getRandomValues !== 'function') {
    throw new Error('No cryptographically strong random source is available');
  }
  const bytes = source.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
  bytes[8] = (bytes[8] & 0x3f) | 0x80; // variant bits 1 0
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
