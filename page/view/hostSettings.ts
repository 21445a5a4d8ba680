import { useSyncExternalStore } from 'react';

/**
 * Settings the desktop host keeps in its own menu and tells the page about:
 * a frozen object it sets before the page's scripts run, then an event on
 * the window whenever the user changes one. In a plain browser there is no
 * host, and every setting has its default.
 */
export interface HostSettings {
  notifyBlockStart: boolean;
}

export const HOST_SETTINGS_GLOBAL = 'dayloftHostSettings';
export const HOST_SETTINGS_EVENT = 'dayloft-host-settings';

const DEFAULTS: HostSettings = { notifyBlockStart: true };

function read(value: unknown): HostSettings {
  const given = typeof value === 'object' && value !== null ? (value as Partial<HostSettings>) : {};
  return { notifyBlockStart: typeof given.notifyBlockStart === 'boolean' ? given.notifyBlockStart : DEFAULTS.notifyBlockStart };
}

let current: HostSettings | undefined;
const listeners = new Set<() => void>();

/** The settings as the host last told them; listening for changes starts with the first read. */
export function hostSettings(): HostSettings {
  if (current === undefined) {
    current = read((window as unknown as Record<string, unknown>)[HOST_SETTINGS_GLOBAL]);
    window.addEventListener(HOST_SETTINGS_EVENT, (event) => {
      current = read((event as CustomEvent).detail);
      for (const listener of [...listeners]) listener();
    });
  }
  return current;
}

function subscribe(listener: () => void): () => void {
  hostSettings();
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useHostSettings(): HostSettings {
  return useSyncExternalStore(subscribe, hostSettings, hostSettings);
}
