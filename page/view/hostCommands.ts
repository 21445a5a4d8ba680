import { useEffect, useRef } from 'react';

/**
 * Commands the desktop host's menus give the page: an event on the window
 * whose detail names the command. In a plain browser none ever comes.
 */
export type HostCommand = 'go-to-today';

export const HOST_COMMAND_EVENT = 'dayloft-host-command';

/** Calls `handler` with each command the host gives, for as long as the calling view lives. */
export function useHostCommands(handler: (command: HostCommand) => void): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    const listener = (event: Event) => {
      const command = (event as CustomEvent).detail;
      if (command === 'go-to-today') current.current(command);
    };
    window.addEventListener(HOST_COMMAND_EVENT, listener);
    return () => window.removeEventListener(HOST_COMMAND_EVENT, listener);
  }, []);
}
