// For the views' tests only; the page never imports this module. One way to
// build a schedule, seed the storage the page opens on, and render views
// under the store with the store at hand.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { cleanup, render, type RenderResult } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryStorage, TaskProvider, useTaskContext } from '../store';
import type { TaskContextValue, TimeBlock } from '../store';
import { resetNotificationQueue } from '../store/testSupport';
import { resizeState } from './schedule/resizeState';

/**
 * What each test of the planner needs around it, registered for the calling
 * file: jsdom's missing scrollIntoView (a keyboard pick-up calls it to bring
 * the item into view), the notification queue from its start, and after the
 * test the views unmounted, any resize under way ended and the real clock back.
 */
export function isolatePlannerTests(): void {
  beforeAll(() => {
    Element.prototype.scrollIntoView ??= function scrollIntoView() {};
  });
  beforeEach(() => resetNotificationQueue());
  afterEach(() => {
    cleanup();
    resizeState.stop();
    vi.useRealTimers();
  });
}

/** A block of task `id` from `start` to `end`: instance `${id}-1`, its text "task `id`". */
export function timeBlock(id: string, start: number, end: number, extra: Partial<TimeBlock['task']> = {}): TimeBlock {
  const instanceId = `${id}-1`;
  return {
    startTimeMs: start,
    endTimeMs: end,
    instanceId,
    task: { id, content: `task ${id}`, createdAtMs: 0, duration: 1, instanceId, ...extra },
    startTime: new Date(start),
    endTime: new Date(end),
  };
}

/** The store as the views rendered by renderWithStore saw it on their latest render. */
export let store: TaskContextValue;
function StoreSpy() {
  store = useTaskContext();
  return null;
}

/**
 * A storage with `blocks` as the schedule and the day of `now` remembered, so
 * that opening on it rolls nothing over; with `listed`, the blocks' tasks are
 * in the brain dump too.
 */
export function storageWith(now: number, blocks: readonly TimeBlock[] = [], { listed = false } = {}): MemoryStorage {
  const storage = new MemoryStorage();
  if (listed) {
    storage.setItem('brainDumpTasks', JSON.stringify(blocks.map((b) => ({ id: b.task.id, content: b.task.content, createdAtMs: 0 }))));
  }
  storage.setItem('scheduledTasks', JSON.stringify(blocks));
  storage.setItem('lastCheckDay', new Date(now).toDateString());
  return storage;
}

/** Renders `ui` under a TaskProvider on `storage`, the store captured in `store`. */
export function renderWithStore(ui: ReactNode, storage = new MemoryStorage()): RenderResult & { storage: MemoryStorage } {
  const result = render(
    <TaskProvider storage={storage}>
      <StoreSpy />
      {ui}
    </TaskProvider>,
  );
  return Object.assign(result, { storage });
}
