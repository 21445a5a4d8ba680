import { useEffect, useRef } from 'react';
import type { TimeBlock } from '../store/types';
import { BlockStartNotifier, type BlockStartMessage } from './blockStarts';
import { useHostSettings } from './hostSettings';

/** Shows a message on the desktop through the Web Notifications API, when the user allows it. */
export function showDesktopNotification(message: BlockStartMessage): void {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  const notification = new Notification(message.title, { body: message.body, tag: message.tag });
  notification.onclick = () => window.focus();
}

/** Asks for the permission once, while it has been neither given nor refused. */
function askForPermission(): void {
  if (typeof Notification === 'undefined' || Notification.permission !== 'default') return;
  Notification.requestPermission().catch((error: unknown) => console.error('Notifications are not available:', error));
}

/**
 * A desktop notification when a block starts, while the host's setting for
 * it is on. Turning the setting off silences the next start at once.
 */
export function useBlockStartNotifications(blocks: readonly TimeBlock[], show = showDesktopNotification): void {
  const { notifyBlockStart } = useHostSettings();
  const enabled = useRef(notifyBlockStart);
  enabled.current = notifyBlockStart;
  const notifier = useRef<BlockStartNotifier | null>(null);

  useEffect(() => {
    if (notifyBlockStart) askForPermission();
  }, [notifyBlockStart]);

  useEffect(() => {
    const n = new BlockStartNotifier({ now: () => Date.now(), show: (m) => show(m), enabled: () => enabled.current });
    notifier.current = n;
    return () => {
      n.stop();
      notifier.current = null;
    };
  }, [show]);

  useEffect(() => {
    notifier.current?.update(blocks);
  }, [blocks, show]);
}
