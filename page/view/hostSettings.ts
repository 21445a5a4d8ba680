import { useExternalStore, valueStore, type ExternalStore, type ValueStore } from '../store/externalStore';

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

let settings: ValueStore<HostSettings> | undefined;

/** The settings as the host tells them; listening for changes starts with the first use. */
export function hostSettingsStore(): ExternalStore<HostSettings> {
  if (settings === undefined) {
    const store = valueStore(read((window as unknown as Record<string, unknown>)[HOST_SETTINGS_GLOBAL]));
    window.addEventListener(HOST_SETTINGS_EVENT, (event) => store.set(read((event as CustomEvent).detail)));
    settings = store;
  }
  return settings;
}

/** The settings as the host last told them. */
export function hostSettings(): HostSettings {
  return hostSettingsStore().getSnapshot();
}

export function useHostSettings(): HostSettings {
  return useExternalStore(hostSettingsStore());
}
