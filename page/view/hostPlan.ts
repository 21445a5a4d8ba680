import { planFileText, planIsEmpty } from '../store/planFile';
import type { StoreState } from '../store/state';

/**
 * The plan's way to the desktop host, which keeps it in files the user owns
 * (the daily backups, Export Plan…) and hands back files to restore. The one
 * channel is the host's script message handler: the host installs it for the
 * page's own origin only, so in a plain browser, in the development build and
 * anywhere else there is no host and nothing is sent.
 */
export const HOST_CHANNEL = 'dayloft';

/** The event the host raises on the window with a file to restore. */
export const HOST_RESTORE_EVENT = 'dayloft-host-restore';

/** A file the host read for a restore, or why it could not read it. */
export type RestoreRequest = { name: string; text: string } | { name: string; refusal: string };

/** What the page tells the host: the whole plan as a plan file's text. */
export interface PlanMessage {
  type: 'plan';
  text: string;
  /** Whether all three lists are empty: such a plan never replaces one with something in it. */
  empty: boolean;
  /** Write it at once (a rollover is about to clear finished work) instead of after a quiet moment. */
  now: boolean;
}

export interface HostChannel {
  postMessage(message: PlanMessage): void;
}

/** The host's channel, when the page runs in the desktop app. */
export function hostChannel(): HostChannel | undefined {
  const handlers = (window as unknown as { webkit?: { messageHandlers?: Record<string, HostChannel | undefined> } }).webkit
    ?.messageHandlers;
  return handlers?.[HOST_CHANNEL];
}

/** Sends the plan as it stands at `savedAt`. */
export function sendPlan(host: HostChannel, state: StoreState, savedAt: number, now = false): void {
  host.postMessage({ type: 'plan', text: planFileText(state, savedAt), empty: planIsEmpty(state), now });
}

/** Reads the detail of a restore event; null for anything the host would not send. */
export function restoreRequest(detail: unknown): RestoreRequest | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const { name, text, refusal } = detail as Record<string, unknown>;
  if (typeof name !== 'string') return null;
  if (typeof text === 'string') return { name, text };
  if (typeof refusal === 'string') return { name, refusal };
  return null;
}
