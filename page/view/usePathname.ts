import { useSyncExternalStore } from 'react';

function subscribe(onChange: () => void): () => void {
  window.addEventListener('popstate', onChange);
  return () => window.removeEventListener('popstate', onChange);
}

const pathname = () => window.location.pathname;

/**
 * The document's path, redrawn on history moves. The page has one route and a
 * not-found page, and its only link reloads the document, so nothing pushes
 * history entries itself.
 */
export function usePathname(): string {
  return useSyncExternalStore(subscribe, pathname);
}
