import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium, newAppPage } from './support/chromium';
import { startPageServer, type PageServer } from './support/server';
import {
  MANY_TASKS,
  TEST_NOW,
  TEST_ZONE,
  blockSelector,
  box,
  dragBy,
  placeInGrid,
  KEY_STEP,
  previewUnderBlock,
  previewUnderRow,
  readPlace,
  rowSelector,
  scrollSettled,
  seed,
  slotSelector,
  storedBlocks,
  storedTaskOrder,
  type PagePlace,
  type SeedTask,
} from './support/planner';

// Drags driven like a person in Chromium: press, move in small steps, release.

const A: SeedTask = { id: 'a', content: 'A' };
const B: SeedTask = { id: 'b', content: 'B' };
const C: SeedTask = { id: 'c', content: 'C' };
const D: SeedTask = { id: 'd', content: 'D' };

let server: PageServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;
let consoleLines: string[];

beforeAll(async () => {
  server = await startPageServer();
  browser = await launchChromium();
  ({ context, page } = await newAppPage(browser, { height: 1400, timezoneId: TEST_ZONE }));
  await page.clock.setFixedTime(TEST_NOW);
  page.on('console', (m) => consoleLines.push(m.text()));
  await page.goto(server.url);
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await server?.stop();
});

beforeEach(() => {
  consoleLines = [];
});

/** Centre of the row's text, a grab point away from its buttons. */
async function rowGrip(id: string) {
  const b = await box(page, `${rowSelector(id)} > div`);
  return { x: b.x + 20, y: b.y + b.height / 2 };
}

/** Moves a list row so that its top edge lies on the slot's top edge, and releases. */
async function dropRowOnSlot(id: string, hhmm: string, opts: { hold?: boolean } = {}) {
  const row = await box(page, rowSelector(id));
  const slot = await box(page, slotSelector(hhmm));
  const grip = await rowGrip(id);
  return dragBy(page, grip, { dx: 0, dy: slot.y - row.y }, { steps: 30, ...opts });
}

describe('a list row dropped on the schedule', () => {
  it('on 9:15 stores a 09:15-09:45 block on today and shows it there', async () => {
    await seed(page, [A, B]);
    await dropRowOnSlot('a', '9:15');
    expect(await storedBlocks(page)).toEqual([
      expect.objectContaining({ taskId: 'a', start: '2026-03-10 09:15:00.000', end: '2026-03-10 09:45:00.000' }),
    ]);
    const [stored] = await storedBlocks(page);
    expect(await placeInGrid(page, blockSelector(stored.instanceId))).toEqual({ top: 75, height: 30 });
    expect(await page.locator(blockSelector(stored.instanceId)).innerText()).toContain('A');
    expect(await storedTaskOrder(page)).toEqual(['A', 'B']);
  });

  it.each(['19:45', '20:00'])('on %s stores 19:30-20:00', async (hhmm) => {
    await seed(page, [A]);
    await dropRowOnSlot('a', hhmm);
    expect((await storedBlocks(page)).map((b) => [b.start, b.end])).toEqual([['2026-03-10 19:30:00.000', '2026-03-10 20:00:00.000']]);
  });

  it.each([
    ['10:15', { top: 135, height: 30 }],
    ['19:45', { top: 690, height: 30 }],
  ])('shows the preview over %s while held', async (hhmm, place) => {
    await seed(page, [A]);
    await dropRowOnSlot('a', hhmm, { hold: true });
    expect(await placeInGrid(page, '[data-testid="drop-preview"]')).toEqual(place);
    expect(await page.locator('[data-testid="drop-preview"]').innerText()).toBe('A');
    // Over the schedule every row stands at its own place, the dragged one at half opacity.
    expect(await page.locator(rowSelector('a')).evaluate((e) => [getComputedStyle(e).transform, getComputedStyle(e).opacity])).toEqual(['none', '0.5']);
    await page.mouse.up();
  });
});

describe('pressing on the completion circle', () => {
  it.each([
    [10, true, false],
    [11, false, true],
  ])('and moving %i px: toggles %s, drags %s', async (distance, toggles, drags) => {
    await seed(page, [A, B]);
    const circle = await box(page, `${rowSelector('a')} button`);
    const from = { x: circle.x + circle.width / 2, y: circle.y + circle.height / 2 };
    await dragBy(page, from, { dx: 0, dy: distance }, { steps: 10, hold: true });
    const draggedOpacity = await page.locator(rowSelector('a')).evaluate((e) => getComputedStyle(e).opacity);
    await page.mouse.up();
    await page.waitForTimeout(80);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('brainDumpTasks')!)[0].completed ?? false);
    expect(stored).toBe(toggles);
    expect(draggedOpacity === '0.5').toBe(drags);
    expect(consoleLines.some((l) => l.startsWith('Drag end event:'))).toBe(drags);
  });
});

describe('a double click on a row', () => {
  it('opens the editor and drags nothing', async () => {
    await seed(page, [A, B]);
    await page.locator(`${rowSelector('a')} > div`).dblclick();
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Edit task');
    await page.keyboard.type(' more');
    await page.keyboard.press('Enter');
    expect(await storedTaskOrder(page)).toEqual(['A more', 'B']);
    expect(consoleLines.some((l) => l.startsWith('Drag end event:'))).toBe(false);
  });
});

describe('reordering the list', () => {
  it.each([
    ['a', 'c', ['B', 'C', 'A', 'D'], { b: -24, c: -24, d: 0 }],
    ['d', 'b', ['A', 'D', 'B', 'C'], { a: 0, b: 24, c: 24 }],
  ])('%s dropped on %s', async (dragged, onto, order, shifts) => {
    await seed(page, [A, B, C, D]);
    const from = await box(page, rowSelector(dragged));
    const to = await box(page, rowSelector(onto));
    await dragBy(page, await rowGrip(dragged), { dx: 0, dy: to.y - from.y }, { steps: 20, hold: true });
    const moved: Record<string, number> = {};
    for (const id of Object.keys(shifts)) {
      moved[id] = await page.locator(rowSelector(id)).evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).m42);
    }
    expect(moved).toEqual(shifts);
    await page.mouse.up();
    expect(await storedTaskOrder(page)).toEqual(order);
    expect(await page.locator('li[data-task-id]').allInnerTexts()).toEqual(order);
  });
});

describe('a time block', () => {
  it('of 60 minutes moved to 19:30 ends at 20:00', async () => {
    await seed(page, [A], [{ task: A, start: '09:00', end: '10:00' }]);
    const [{ instanceId }] = await storedBlocks(page);
    const card = await box(page, blockSelector(instanceId));
    const slot = await box(page, slotSelector('19:30'));
    await dragBy(page, { x: card.x + 40, y: card.y + 20 }, { dx: 0, dy: slot.y - card.y }, { steps: 40, hold: true });
    // The card itself is hidden; the preview shows where it lands.
    expect(await page.locator(blockSelector(instanceId)).evaluate((e) => getComputedStyle(e).visibility)).toBe('hidden');
    expect(await placeInGrid(page, '[data-testid="drop-preview"]')).toEqual({ top: 660, height: 60 });
    await page.mouse.up();
    expect((await storedBlocks(page)).map((b) => [b.instanceId, b.start, b.end])).toEqual([
      [instanceId, '2026-03-10 19:00:00.000', '2026-03-10 20:00:00.000'],
    ]);
    expect(await placeInGrid(page, blockSelector(instanceId))).toEqual({ top: 660, height: 60 });
  });

  it.each([
    [37, '2026-03-10 09:30:00.000', 30],
    [37.5, '2026-03-10 09:45:00.000', 45],
  ])('resized with the pointer %f px below its top ends at %s', async (offset, end, height) => {
    await seed(page, [A], [{ task: A, start: '09:00', end: '10:00' }]);
    const [{ instanceId }] = await storedBlocks(page);
    const card = await box(page, blockSelector(instanceId));
    const handle = await box(page, `${blockSelector(instanceId)} [data-testid="resize-handle"]`);
    await page.mouse.move(handle.x + 50, handle.y + 5);
    await page.mouse.down();
    await page.mouse.move(handle.x + 50, card.y + offset, { steps: 10 });
    expect(await page.locator(blockSelector(instanceId)).evaluate((e) => e.getBoundingClientRect().height)).toBe(height);
    await page.mouse.up();
    expect((await storedBlocks(page)).map((b) => b.end)).toEqual([end]);
    expect(consoleLines.some((l) => l.startsWith('Drag end event:'))).toBe(false);
  });
});

describe('keyboard and cancelling', () => {
  it('drags a row to the schedule with the keyboard alone', async () => {
    await seed(page, [A, B]);
    const focusedTask = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.taskId);
    for (let i = 0; i < 10 && (await focusedTask()) !== 'a'; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => (document.activeElement as HTMLElement).dataset.taskId)).toBe('a');
    const row = await box(page, rowSelector('a'));
    const slot = await box(page, slotSelector('9:15'));
    await page.keyboard.press('Space');
    for (let i = 0; i < Math.round((slot.y - row.y) / 25); i++) await page.keyboard.press('ArrowDown');
    const preview = await placeInGrid(page, '[data-testid="drop-preview"]');
    await page.keyboard.press('Space');
    const minutes = 8 * 60 + preview.top;
    const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
    const [stored] = await storedBlocks(page);
    expect(stored.taskId).toBe('a');
    expect(stored.start).toBe(`2026-03-10 ${hhmm}:00.000`);
    expect(preview.top % 15).toBe(0);
  });

  it.each([
    ['Escape', () => page.keyboard.press('Escape')],
    ['a window resize', () => page.setViewportSize({ width: 244, height: 1300 })],
    ['the page becoming hidden', () => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange', { bubbles: true })))],
  ])('%s mid-drag cancels and changes nothing', async (_n, interrupt) => {
    await page.setViewportSize({ width: 244, height: 1400 });
    await seed(page, [A, B], [{ task: B, start: '11:00', end: '11:30' }]);
    const before = await storedBlocks(page);
    await dropRowOnSlot('a', '9:15', { hold: true });
    expect(await page.locator('[data-testid="drop-preview"]').count()).toBe(1);
    await interrupt();
    await expect.poll(() => page.locator('[data-testid="drop-preview"]').count()).toBe(0);
    await page.mouse.up();
    expect(await storedBlocks(page)).toEqual(before);
    expect(await storedTaskOrder(page)).toEqual(['A', 'B']);
    expect(consoleLines.filter((l) => l.startsWith('Drag end event:') || l.startsWith('No drop target'))).toEqual([]);
    expect(await page.locator(rowSelector('a')).evaluate((e) => getComputedStyle(e).opacity)).toBe('1');
  });

  it('a release outside every target reports it and changes nothing', async () => {
    await seed(page, [A]);
    const row = await box(page, rowSelector('a'));
    await dragBy(page, await rowGrip('a'), { dx: 0, dy: 10 - row.y }, { steps: 20 });
    // The page's console lines reach the test on their own channel, possibly after the release's answer.
    await expect.poll(() => consoleLines).toContain('No drop target detected');
    expect(await storedBlocks(page)).toEqual([]);
  });
});

describe('in a window shorter than the day', () => {
  // Scrolling runs frame by frame; on a busy machine frames come slowly.
  const POLL = { timeout: 10_000 };
  const PREVIEW = '[data-testid="drop-preview"]';
  const place = (selector: string) => page.evaluate(readPlace, selector);
  /** Waits until the preview has been drawn where `at` says it belongs; returns where it is. */
  async function previewWhere(at: (pageTop: number) => boolean): Promise<PagePlace> {
    let last: PagePlace | null = null;
    await expect
      .poll(async () => {
        last = await place(PREVIEW);
        return last && at(last.pageTop) ? 'there' : last?.pageTop;
      }, POLL)
      .toBe('there');
    return last!;
  }

  beforeEach(async () => {
    await page.setViewportSize({ width: 244, height: 700 });
    // A reload restores the scroll position, possibly after the test has measured the page.
    await page.evaluate(() => window.scrollTo(0, 0));
  });
  afterAll(async () => {
    await page.setViewportSize({ width: 244, height: 1400 });
  });

  it('each arrow key moves a row 25 px over the content, and the page scrolls just enough to keep the preview in view', async () => {
    await seed(page, MANY_TASKS);
    const id = MANY_TASKS[0].id;
    await page.locator(rowSelector(id)).focus();
    const row = (await place(rowSelector(id)))!;
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // From the row's place down to 16:00, which lies below the window.
    const presses = Math.round((grid.pageTop + 8 * 60 - row.pageTop) / KEY_STEP);
    expect(grid.pageTop + 8 * 60).toBeGreaterThan(row.innerHeight);
    await page.keyboard.press('Space');
    const previews: PagePlace[] = [];
    for (let i = 1; i <= presses; i++) {
      await page.keyboard.press('ArrowDown');
      // Over the list there is no preview; once the row is over the grid there always is.
      if (row.pageTop + KEY_STEP * i < grid.pageTop) continue;
      previews.push(await previewWhere((top) => previewUnderRow(top, row.pageTop, i)));
    }
    const steps = previews.slice(1).map((p, i) => p.pageTop - previews[i].pageTop);
    expect(Math.max(...steps)).toBeLessThanOrEqual(30);
    expect(Math.min(...steps)).toBeGreaterThanOrEqual(0);

    // The page scrolls until the preview is in view.
    await expect.poll(async () => (p => p.top >= 0 && p.bottom <= p.innerHeight)((await place(PREVIEW))!), POLL).toBe(true);
    const last = (await place(PREVIEW))!;
    expect(last.scrollY).toBeGreaterThan(0);
    // Just enough: the preview ends within the room kept below the item.
    expect(last.innerHeight - last.bottom).toBeLessThanOrEqual(32);

    await page.keyboard.press('Space');
    const minutes = 8 * 60 + Math.round(last.pageTop - grid.pageTop);
    const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
    expect((await storedBlocks(page)).map((b) => [b.taskId, b.start])).toEqual([[id, `2026-03-10 ${hhmm}:00.000`]]);
  });

  it('arrow keys move a block up over the content, and the page scrolls back up with it', async () => {
    await seed(page, MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
    const [{ instanceId }] = await storedBlocks(page);
    const area = `${blockSelector(instanceId)} [aria-roledescription="draggable time block"]`;
    await page.locator(area).focus();
    // The block at the bottom of the window, as after scrolling down to it.
    await page.locator(blockSelector(instanceId)).evaluate((e) => e.scrollIntoView({ block: 'end' }));
    await expect.poll(() => page.evaluate(scrollSettled)).toBe(true);
    const block = (await place(blockSelector(instanceId)))!;
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    expect(block.scrollY).toBeGreaterThan(0);
    await page.keyboard.press('Space');
    // Up to the first hour, far enough for the block to leave the top of the window.
    const presses = Math.floor((block.pageTop - grid.pageTop) / KEY_STEP);
    expect(block.top - KEY_STEP * presses).toBeLessThan(0);
    let previous = block.pageTop;
    for (let i = 1; i <= presses; i++) {
      await page.keyboard.press('ArrowUp');
      const preview = await previewWhere((top) => previewUnderBlock(top, block.pageTop, i));
      expect(previous - preview.pageTop).toBeLessThanOrEqual(30);
      previous = preview.pageTop;
    }
    // Just enough: the page scrolls until the block's top is the kept room below the window's top.
    const blockTop = block.pageTop - KEY_STEP * presses;
    await expect.poll(() => page.evaluate((top) => Math.round(top - scrollY), blockTop), POLL).toBe(32);
    const last = (await place(PREVIEW))!;
    expect(last.top).toBeGreaterThanOrEqual(0);
    await page.keyboard.press('Space');
    const minutes = 8 * 60 + Math.round(last.pageTop - grid.pageTop);
    const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
    expect((await storedBlocks(page)).map((b) => b.start)).toEqual([`2026-03-10 ${hhmm}:00.000`]);
  });

  /** Waits until the page has scrolled down to its end. */
  const scrolledToEnd = () =>
    expect.poll(() => page.evaluate(() => scrollY >= document.documentElement.scrollHeight - innerHeight - 1), POLL).toBe(true);
  /** Whether the page stays where it is over five frames. */
  const staysPut = () =>
    page.evaluate(
      () =>
        new Promise<boolean>((resolve) => {
          const y = scrollY;
          let n = 0;
          const frame = () => (++n < 5 ? requestAnimationFrame(frame) : resolve(scrollY === y));
          requestAnimationFrame(frame);
        }),
    );

  it('a row held at the bottom edge scrolls the page down to the afternoon, and stops when it leaves the edge', async () => {
    await seed(page, MANY_TASKS);
    const id = MANY_TASKS[0].id;
    const grip = await rowGrip(id);
    await dragBy(page, grip, { dx: 0, dy: 700 - 10 - grip.y }, { steps: 30, hold: true });
    await scrolledToEnd();
    // Out of the band, over the middle of the window: the page stops at once.
    await page.mouse.move(grip.x, 350, { steps: 5 });
    expect(await staysPut()).toBe(true);
    const preview = await previewWhere(() => true);
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    await page.mouse.up();
    const minutes = 8 * 60 + Math.round(preview.pageTop - grid.pageTop);
    expect(minutes).toBeGreaterThanOrEqual(12 * 60);
    const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
    expect((await storedBlocks(page)).map((b) => [b.taskId, b.start])).toEqual([[id, `2026-03-10 ${hhmm}:00.000`]]);
  });

  it('a block held at the top edge scrolls the page back up to the morning', async () => {
    await seed(page, MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
    const [{ instanceId }] = await storedBlocks(page);
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await expect.poll(() => page.evaluate(scrollSettled)).toBe(true);
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // The earliest time the window showed before the drag.
    const firstShown = 8 * 60 + (grid.scrollY - grid.pageTop);
    const card = await box(page, blockSelector(instanceId));
    await dragBy(page, { x: card.x + 40, y: card.y + 20 }, { dx: 0, dy: 5 - (card.y + 20) }, { steps: 30, hold: true });
    await expect.poll(() => page.evaluate(() => scrollY), POLL).toBe(0);
    // Back down out of the band, with the block over 08:30.
    await page.mouse.move(card.x + 40, grid.pageTop + 30 + 20, { steps: 5 });
    expect(await staysPut()).toBe(true);
    const shown = await placeInGrid(page, PREVIEW);
    await page.mouse.up();
    expect(8 * 60 + shown.top).toBeLessThan(firstShown);
    expect(await placeInGrid(page, blockSelector(instanceId))).toEqual(shown);
  });

  it('a resize held at the bottom edge scrolls the page and stretches the block past the old window bottom', async () => {
    await seed(page, MANY_TASKS, [{ task: MANY_TASKS[0], start: '10:00', end: '11:00' }]);
    const [{ instanceId }] = await storedBlocks(page);
    // The block's lower edge in the middle of the window.
    await page.evaluate(() => window.scrollTo(0, 200));
    await expect.poll(() => page.evaluate(scrollSettled)).toBe(true);
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // The latest time the window showed before the resize.
    const lastShown = 8 * 60 + (grid.innerHeight - grid.top);
    const handle = await box(page, `${blockSelector(instanceId)} [data-testid="resize-handle"]`);
    await page.mouse.move(handle.x + 50, handle.y + 5);
    await page.mouse.down();
    await page.mouse.move(handle.x + 50, 700 - 5, { steps: 10 });
    await scrolledToEnd();
    await page.mouse.move(handle.x + 50, 400, { steps: 3 });
    expect(await staysPut()).toBe(true);
    const card = (await place(blockSelector(instanceId)))!;
    await page.mouse.up();
    // The live height the pointer chose is the stored length.
    const end = 10 * 60 + Math.round(card.bottom - card.top);
    expect(end).toBeGreaterThan(lastShown);
    const [stored] = await storedBlocks(page);
    expect(stored.end).toBe(`2026-03-10 ${String(Math.floor(end / 60)).padStart(2, '0')}:${String(end % 60).padStart(2, '0')}:00.000`);
  });
});
