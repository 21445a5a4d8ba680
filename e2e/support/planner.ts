import type { Page } from 'playwright-core';

// Shared by the end-to-end tests and the benchmarks: seeding the planner's
// storage, reading it back and finding things on the page.

/** The day every drag test runs on: Tuesday 10 March 2026, 07:30 in Europe/Berlin. */
export const TEST_NOW = new Date('2026-03-10T07:30:00+01:00');
export const TEST_ZONE = 'Europe/Berlin';

export interface SeedTask {
  id: string;
  content: string;
  completed?: boolean;
  isGoal?: boolean;
}

export interface SeedBlock {
  task: SeedTask;
  /**
   * Local "HH:MM" on the test day, or a number of minutes from the page's now
   * (for a block that covers the moment the page opens on any clock).
   */
  start: string | number;
  end: string | number;
}

/**
 * Runs inside the page: replaces the stored lists, reading "HH:MM" as local
 * times of the page's today and numbers as minutes from its now.
 * Self-contained, so that it can be sent to any browser as text.
 */
export function writeSeed({ tasks, blocks }: { tasks: SeedTask[]; blocks: SeedBlock[] }): void {
  const today = new Date();
  const local = (at: string | number) => {
    if (typeof at === 'number') return today.getTime() + at * 60_000;
    const [h, m] = at.split(':').map(Number);
    return new Date(today.getFullYear(), today.getMonth(), today.getDate(), h, m).getTime();
  };
  const full = (t: { id: string; content: string }) => ({ createdAtMs: 0, ...t });
  const stored = blocks.map((b, i) => {
    const s = local(b.start);
    const e = local(b.end);
    const instanceId = `${b.task.id}-${1_700_000_000_000 + i}`;
    return {
      startTimeMs: s,
      endTimeMs: e,
      instanceId,
      task: { ...full(b.task), duration: 1, instanceId },
      startTime: new Date(s).toJSON(),
      endTime: new Date(e).toJSON(),
    };
  });
  localStorage.clear();
  localStorage.setItem('brainDumpTasks', JSON.stringify(tasks.map(full)));
  localStorage.setItem('goalTasks', '[]');
  localStorage.setItem('scheduledTasks', JSON.stringify(stored));
  localStorage.setItem('lastCheckDay', today.toDateString());
}

/** Runs inside the page: the stored blocks with start and end as local "YYYY-MM-DD HH:MM:SS.mmm". */
export function readStoredBlocks(): StoredBlockTimes[] {
  const pad = (n: number, w = 2) => String(n).padStart(w, '0');
  const text = (ms: number) => {
    const d = new Date(ms);
    return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}.${pad(d.getMilliseconds(), 3)}`;
  };
  const blocks = JSON.parse(localStorage.getItem('scheduledTasks') ?? '[]') as {
    instanceId: string;
    task: { id: string };
    startTimeMs: number;
    endTimeMs: number;
  }[];
  return blocks.map((b) => ({ instanceId: b.instanceId, taskId: b.task.id, start: text(b.startTimeMs), end: text(b.endTimeMs) }));
}

/** Runs inside the page: the contents of the task list in stored order. */
export function readTaskOrder(): string[] {
  return (JSON.parse(localStorage.getItem('brainDumpTasks') ?? '[]') as { content: string }[]).map((t) => t.content);
}

/** Where something is, both on the page's content and in the window, with the page's scroll. */
export interface PagePlace {
  /** Top edge in page coordinates (window top plus scroll). */
  pageTop: number;
  /** Top and bottom edges in window coordinates. */
  top: number;
  bottom: number;
  scrollY: number;
  innerHeight: number;
}

/**
 * Runs inside the page: where the element matching `selector` is, or null
 * when there is none. Resolves after two frames, so that whatever the last
 * input changed has been drawn.
 */
export function readPlace(selector: string): Promise<PagePlace | null> {
  return new Promise((resolve) => {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const el = document.querySelector(selector);
        if (!el) return resolve(null);
        const r = el.getBoundingClientRect();
        resolve({ pageTop: r.top + scrollY, top: r.top, bottom: r.bottom, scrollY, innerHeight });
      }),
    );
  });
}

/** Runs inside the page: resolves with true once the page has not scrolled for two frames. */
export function scrollSettled(): Promise<boolean> {
  return new Promise((resolve) => {
    const y = scrollY;
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(scrollY === y)));
  });
}

/** The schedule's quarter hours from 08:00 to 20:00 as the slots name them ("8:00" ... "20:00"), in order. */
export const QUARTER_HOURS: readonly string[] = Array.from({ length: 49 }, (_, i) => `${8 + Math.floor(i / 4)}:${String((i % 4) * 15).padStart(2, '0')}`);

/** Enough tasks to push the schedule's afternoon below a window of usual height. */
export const MANY_TASKS: SeedTask[] = Array.from({ length: 10 }, (_, i) => ({ id: `t${i}`, content: `Task ${i + 1}` }));

/**
 * A path the page answers without the planner. Storage is written there: a
 * planner page writes its lists as loaded once it has been drawn, which can
 * come after a write made right after its load and put the old lists back.
 */
export const PLAIN_PATH = '/storage-seeding';

/** Replaces the stored lists, from a page without the planner, and opens the planner on them. */
export async function seed(page: Page, tasks: SeedTask[], blocks: SeedBlock[] = []): Promise<void> {
  await page.goto(new URL(PLAIN_PATH, page.url()).href);
  await page.evaluate(writeSeed, { tasks, blocks });
  await page.goto(new URL('/', page.url()).href);
  await page.locator(selectors.slot('20:00')).waitFor();
}

export interface StoredBlockTimes {
  instanceId: string;
  taskId: string;
  /** Local "YYYY-MM-DD HH:MM:SS.mmm" of start and end. */
  start: string;
  end: string;
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Every place on the planner's page that a test looks for, so that a change
 * of the page's markup is mended here once. Plain CSS, which every engine's
 * driver takes.
 */
export const selectors = {
  /** A task's row in the list. */
  row: (taskId: string) => `li[data-task-id="${taskId}"]`,
  /** Every row of the list, in shown order. */
  rows: 'li[data-task-id]',
  /** The row's content, where a press grabs it and a double click edits it. */
  rowContent: (taskId: string) => `li[data-task-id="${taskId}"] > div`,
  /** The row's "Delete task" button, shown while the pointer is over the row. */
  deleteTask: (taskId: string) => `li[data-task-id="${taskId}"] button[aria-label="Delete task"]`,
  /** Any button: with the text it shows, the one a person would press. */
  button: 'button',
  /** The field a new task is typed into. */
  newTaskField: '[placeholder="Add task..."]',
  /** The row's completion circle, its first button. */
  completionCircle: (taskId: string) => `li[data-task-id="${taskId}"] button`,
  /** The quarter-hour slot of the schedule at "H:MM" or "HH:MM" (as the page writes it: "9:15", "19:30"). */
  slot: (hhmm: string) => `[data-time="${hhmm}"]`,
  grid: '[data-testid="schedule-grid"]',
  /** A time block's card. */
  block: (instanceId: string) => `[data-instance-id="${instanceId}"]`,
  /** The cards of a task's blocks (their identifiers start with the task's, as seeded). */
  blocksOf: (taskId: string) => `[data-instance-id^="${taskId}-"]`,
  /** Any time block's card: the element that draws a focused block's ring. */
  anyBlock: '[data-instance-id]',
  /** The part of a block that is focused and dragged. */
  blockDragArea: (instanceId: string) => `[data-instance-id="${instanceId}"] [aria-roledescription="draggable time block"]`,
  resizeHandle: (instanceId: string) => `[data-instance-id="${instanceId}"] [data-testid="resize-handle"]`,
  dropPreview: '[data-testid="drop-preview"]',
  /** "Clear All Tasks", the one button that opens a dialog. */
  clearAll: 'button[aria-haspopup="dialog"]',
  openDialog: 'dialog[open]',
  openDialogButton: 'dialog[open] button',
  /** The date header's card, its date and its buttons by name ("Previous day", "Next day"). */
  dateHeader: '[data-testid="date-header"]',
  dateHeading: '[data-testid="date-header"] h1',
  dayButton: (name: 'Previous day' | 'Next day') => `button[aria-label="${name}"]`,
  presentLine: '[data-testid="present-line"]',
  /** The text of the task the NOW card shows. */
  nowText: 'section[aria-label="Now"] p',
  /** Each notification shown. */
  notifications: '[aria-label="Notifications (F8)"] li',
} as const;

