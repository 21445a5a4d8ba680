import { addDays, startOfDay } from 'date-fns';
import type { TimeBlock } from '../store/types';
import { isCompleted } from '../store/tasks';
import { clockTimeOf, formatTimeRange } from './schedule/formatTimeRange';

/** What the desktop is asked to show when a block starts. */
export interface BlockStartMessage {
  /** Tells apart notifications of two blocks that start together. */
  tag: string;
  title: string;
  body: string;
}

export function blockStartMessage(block: TimeBlock): BlockStartMessage {
  return {
    tag: block.instanceId,
    title: block.task.content.split('\n', 1)[0],
    body: formatTimeRange(clockTimeOf(new Date(block.startTimeMs)), clockTimeOf(new Date(block.endTimeMs))),
  };
}

/**
 * The blocks that started after `since` and up to `now`, in the order of
 * their starts. A block that has already ended by `now` (the machine slept
 * through it) is left out, and so is a block whose task is done.
 */
export function startedBetween(blocks: readonly TimeBlock[], since: number, now: number): TimeBlock[] {
  return blocks
    .filter((b) => b.startTimeMs > since && b.startTimeMs <= now && b.endTimeMs > now && !isCompleted(b.task))
    .sort((a, b) => a.startTimeMs - b.startTimeMs);
}

/**
 * How long to wait before looking again: until the next start after `now`,
 * but never past the next local midnight, so that a change of day or of the
 * clock is caught by then. Null when nothing is left to wait for.
 */
export function delayUntilNextStart(blocks: readonly TimeBlock[], now: number): number | null {
  let next = Infinity;
  for (const b of blocks) {
    if (b.startTimeMs > now && b.startTimeMs < next && !isCompleted(b.task)) next = b.startTimeMs;
  }
  if (next === Infinity) return null;
  const midnight = startOfDay(addDays(now, 1)).getTime();
  return Math.min(next, midnight) - now;
}

export interface BlockStartDeps {
  now(): number;
  show(message: BlockStartMessage): void;
  /** Read when a start is reached, so that turning notifications off acts at once. */
  enabled(): boolean;
}

/**
 * Raises one message per block when the block reaches its start, from a
 * single timer set for the next start (no polling). Blocks that started
 * before the notifier was created, or before the latest change of the
 * blocks (a block dropped onto the present quarter hour), raise none: the
 * user is looking at them already.
 */
export class BlockStartNotifier {
  private blocks: readonly TimeBlock[] = [];
  private since: number;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly deps: BlockStartDeps) {
    this.since = deps.now();
  }

  /** Takes the present blocks and sets the timer for the next start among them. */
  update(blocks: readonly TimeBlock[]): void {
    // Starts reached while the timer was still on its way are raised first.
    this.raiseDue();
    this.blocks = blocks;
    this.schedule();
  }

  stop(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  private raiseDue(): void {
    const now = this.deps.now();
    if (now <= this.since) return;
    const due = startedBetween(this.blocks, this.since, now);
    this.since = now;
    if (!this.deps.enabled()) return;
    for (const block of due) this.deps.show(blockStartMessage(block));
  }

  private schedule(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    const delay = delayUntilNextStart(this.blocks, this.deps.now());
    if (delay === null) return;
    this.timer = setTimeout(() => {
      this.raiseDue();
      this.schedule();
    }, delay);
  }
}
