import { listsHeld, planFileText } from '../store/planFile';
import type { StoreState } from '../store/state';

/**
 * The plan's way to the desktop host, which keeps it in files the user owns
 * (the daily backups, Export Plan…) and hands back files to restore. The page
 * posts the plan to an address of its own origin that the host answers
 * itself; only the app serves the page on that origin, so in a plain browser,
 * in the development build and anywhere else there is no host and nothing is
 * sent.
 */
export const HOST_ORIGIN = 'dayloft://localhost';
export const HOST_PLAN_PATH = '/host/plan';

/** The event the host raises on the window with a file to restore. */
export const HOST_RESTORE_EVENT = 'dayloft-host-restore';

/** A file the host read for a restore, or why it could not read it. */
export type RestoreRequest = { name: string; text: string } | { name: string; refusal: string };

/** What the page tells the host: the whole plan as a plan file's text. */
export interface PlanMessage {
  text: string;
  /**
   * Whether each list holds something, in the plan file's order: a plan never
   * empties a list of the day's backup, and an empty plan never replaces one
   * with something in it.
   */
  held: readonly boolean[];
  /** The plan's savedAt: a backup saved later than the present clock is never replaced. */
  savedAt: number;
  /** Write it at once (a rollover is about to clear finished work) instead of after a quiet moment. */
  now: boolean;
}

export interface HostChannel {
  send(message: PlanMessage): void;
}

type Post = (address: string, init: RequestInit) => Promise<Response>;

/**
 * A channel that posts each plan once the one before it has been answered,
 * so that the host hears them in their order. While a post is answered, a
 * newer plan takes the place of one still waiting, since the host only
 * keeps the latest; a plan to be written at once is never replaced.
 */
export function postingChannel(post: Post): HostChannel {
  const waiting: PlanMessage[] = [];
  let busy = false;
  const next = () => {
    const message = waiting.shift();
    busy = message !== undefined;
    if (!message) return;
    const held = message.held.map((list) => (list ? '1' : '0')).join('');
    const flags = `held=${held}&saved=${message.savedAt}&now=${message.now ? '1' : '0'}`;
    post(`${HOST_PLAN_PATH}?${flags}`, { method: 'POST', body: message.text, headers: { 'Content-Type': 'application/json' } })
      .then((answer) => {
        if (!answer.ok) console.error(`The app refused the plan (HTTP ${answer.status}); the daily backup may be behind.`);
      })
      .catch((error: unknown) => console.error('The plan could not reach the app; the daily backup may be behind:', error))
      .finally(next);
  };
  return {
    send(message) {
      const last = waiting[waiting.length - 1];
      if (last && !last.now && !message.now) waiting[waiting.length - 1] = message;
      else waiting.push(message);
      if (!busy) next();
    },
  };
}

/** The host's channel, when the page runs in the desktop app. */
export function hostChannel(where: Pick<Location, 'protocol' | 'host'> = window.location): HostChannel | undefined {
  // Built from the parts: the URL standard gives an unknown scheme no origin of its own.
  const origin = `${where.protocol}//${where.host}`;
  return origin === HOST_ORIGIN ? postingChannel((address, init) => fetch(address, init)) : undefined;
}

/** Sends the plan as it stands at `savedAt`. */
export function sendPlan(host: HostChannel, state: StoreState, savedAt: number, now = false): void {
  host.send({ text: planFileText(state, savedAt), held: listsHeld(state), savedAt, now });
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
