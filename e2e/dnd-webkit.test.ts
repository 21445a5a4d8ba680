import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { By, Key, Origin } from 'selenium-webdriver';
import { seedAndOpen, webKitSessionPerFile } from './support/webkit';
import {
  MANY_TASKS,
  blockSelector,
  KEY_STEP,
  previewUnderBlock,
  previewUnderRow,
  readPlace,
  readStoredBlocks,
  readTaskOrder,
  rowSelector,
  scrollSettled,
  slotSelector,
  type Box,
  type PagePlace,
  type SeedBlock,
  type SeedTask,
  type StoredBlockTimes,
} from './support/planner';

// The same drags in the app's own engine: the automation build of the app
// under WebKitWebDriver, with pointer moves sent in small steps. The page runs
// on the machine's clock and zone, so expectations use the page's today.

const A: SeedTask = { id: 'a', content: 'A' };
const B: SeedTask = { id: 'b', content: 'B' };
const C: SeedTask = { id: 'c', content: 'C' };
const D: SeedTask = { id: 'd', content: 'D' };

const webkit = webKitSessionPerFile();

const { js } = webkit;

const seed = (tasks: SeedTask[], blocks: SeedBlock[] = []) => seedAndOpen(webkit.driver, tasks, blocks);

const storedBlocks = () => js<StoredBlockTimes[]>(`return (${readStoredBlocks.toString()})()`);
const storedTaskOrder = () => js<string[]>(`return (${readTaskOrder.toString()})()`);
const today = () => js<string>("const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`");

async function box(selector: string): Promise<Box> {
  const el = await webkit.driver.findElement(By.css(selector));
  return js<Box>('const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }', el);
}

async function placeInGrid(selector: string) {
  const grid = await box('[data-testid="schedule-grid"]');
  const b = await box(selector);
  return { top: Math.round(b.y - grid.y), height: Math.round(b.height) };
}

/** Press, move in steps of a few pixels, and release unless told to hold. */
async function drag(from: { x: number; y: number }, dx: number, dy: number, opts: { steps?: number; hold?: boolean } = {}) {
  const steps = opts.steps ?? Math.max(4, Math.ceil(Math.hypot(dx, dy) / 8));
  const actions = webkit.driver.actions({ async: true });
  const x0 = Math.round(from.x);
  const y0 = Math.round(from.y);
  actions.move({ x: x0, y: y0, origin: Origin.VIEWPORT }).press();
  for (let i = 1; i <= steps; i++) {
    actions.move({ x: Math.round(x0 + (dx * i) / steps), y: Math.round(y0 + (dy * i) / steps), origin: Origin.VIEWPORT, duration: 8 });
  }
  if (!opts.hold) actions.release();
  await actions.perform();
}

/** Runs one of the shared in-page probes, which return a promise, and hands back what it resolved with. */
function probe<T>(fn: (...args: never[]) => Promise<T>, ...args: unknown[]): Promise<T> {
  return webkit.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; (${fn.toString()})(...Array.from(arguments).slice(0, -1)).then(done);`,
    ...args,
  ) as Promise<T>;
}
const place = (selector: string) => probe<PagePlace | null>(readPlace, selector);
const waitForScrollToSettle = () => webkit.driver.wait(() => probe(scrollSettled), 5000, 'waiting for the page to stop scrolling');
const press = (key: string) => webkit.driver.actions().sendKeys(key).perform();

const release = () => webkit.driver.actions({ async: true }).release().perform();

async function rowGrip(id: string) {
  const b = await box(`${rowSelector(id)} > div`);
  return { x: b.x + 20, y: b.y + b.height / 2 };
}

describe('drag and drop in WebKit', () => {
  it('a list row dropped on 9:15 is stored as 09:15-09:45 today and shown there', async () => {
    await seed([A, B]);
    const row = await box(rowSelector('a'));
    const slot = await box(slotSelector('9:15'));
    await drag(await rowGrip('a'), 0, Math.round(slot.y - row.y));
    const day = await today();
    const blocks = await storedBlocks();
    expect(blocks.map((b) => [b.taskId, b.start, b.end])).toEqual([['a', `${day} 09:15:00.000`, `${day} 09:45:00.000`]]);
    expect(await placeInGrid(blockSelector(blocks[0].instanceId))).toEqual({ top: 75, height: 30 });
  });

  it.each([
    [10, true],
    [11, false],
  ])('a press on the completion circle moving %i px toggles: %s', async (distance, toggles) => {
    await seed([A, B]);
    const circle = await box(`${rowSelector('a')} button`);
    await drag({ x: circle.x + circle.width / 2, y: circle.y + circle.height / 2 }, 0, distance, { steps: distance });
    await webkit.driver.sleep(100);
    expect(await js('return JSON.parse(localStorage.getItem("brainDumpTasks"))[0].completed ?? false')).toBe(toggles);
  });

  it('A dropped on C gives B C A D', async () => {
    await seed([A, B, C, D]);
    const from = await box(rowSelector('a'));
    const to = await box(rowSelector('c'));
    await drag(await rowGrip('a'), 0, Math.round(to.y - from.y));
    expect(await storedTaskOrder()).toEqual(['B', 'C', 'A', 'D']);
  });

  it('a 60-minute block moved to 19:30 ends at 20:00', async () => {
    await seed([A], [{ task: A, start: '09:00', end: '10:00' }]);
    const [{ instanceId }] = await storedBlocks();
    await js('window.scrollTo(0, 300)');
    const card = await box(blockSelector(instanceId));
    const slot = await box(slotSelector('19:30'));
    await drag({ x: card.x + 40, y: card.y + 20 }, 0, Math.round(slot.y - card.y));
    const day = await today();
    expect((await storedBlocks()).map((b) => [b.start, b.end])).toEqual([[`${day} 19:00:00.000`, `${day} 20:00:00.000`]]);
    await js('window.scrollTo(0, 0)');
  });

  it.each([
    [37, '09:30'],
    [38, '09:45'],
  ])('resizing with the pointer %i px below a 09:00 top ends at %s', async (offset, end) => {
    await seed([A], [{ task: A, start: '09:00', end: '10:00' }]);
    const [{ instanceId }] = await storedBlocks();
    const card = await box(blockSelector(instanceId));
    const handle = await box(`${blockSelector(instanceId)} [data-testid="resize-handle"]`);
    expect(Number.isInteger(card.y)).toBe(true);
    await drag({ x: handle.x + 50, y: handle.y + 5 }, 0, Math.round(card.y + offset - (handle.y + 5)), { steps: 6 });
    const day = await today();
    expect((await storedBlocks()).map((b) => b.end)).toEqual([`${day} ${end}:00.000`]);
  });

  it('a keyboard-only drag takes a row to the schedule', async () => {
    await seed([A, B]);
    const focused = () => js<string | undefined>('return document.activeElement?.dataset?.taskId');
    for (let i = 0; i < 10 && (await focused()) !== 'a'; i++) await webkit.driver.actions().sendKeys(Key.TAB).perform();
    expect(await focused()).toBe('a');
    const row = await box(rowSelector('a'));
    const slot = await box(slotSelector('10:00'));
    await webkit.driver.actions().sendKeys(Key.SPACE).perform();
    for (let i = 0; i < Math.round((slot.y - row.y) / 25); i++) await webkit.driver.actions().sendKeys(Key.ARROW_DOWN).perform();
    const preview = await placeInGrid('[data-testid="drop-preview"]');
    await webkit.driver.actions().sendKeys(Key.SPACE).perform();
    const minutes = 8 * 60 + preview.top;
    const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
    const blocks = await storedBlocks();
    expect(blocks.map((b) => [b.taskId, b.start])).toEqual([['a', `${await today()} ${hhmm}:00.000`]]);
  });

  it('Escape mid-drag changes nothing', async () => {
    await seed([A, B]);
    const row = await box(rowSelector('a'));
    const slot = await box(slotSelector('9:15'));
    await drag(await rowGrip('a'), 0, Math.round(slot.y - row.y), { hold: true });
    expect(await webkit.driver.findElements(By.css('[data-testid="drop-preview"]'))).toHaveLength(1);
    await webkit.driver.actions().sendKeys(Key.ESCAPE).perform();
    expect(await webkit.driver.findElements(By.css('[data-testid="drop-preview"]'))).toHaveLength(0);
    await release();
    expect(await storedBlocks()).toEqual([]);
    expect(await storedTaskOrder()).toEqual(['A', 'B']);
  });
});

describe('in a window shorter than the day', () => {
  let fitted: { width: number; height: number };
  beforeAll(async () => {
    fitted = await webkit.driver.manage().window().getRect();
    await webkit.driver.manage().window().setRect({ width: fitted.width, height: 700 });
  });
  afterAll(async () => {
    await webkit.driver.manage().window().setRect({ width: fitted.width, height: fitted.height });
  });
  beforeEach(async () => {
    // A reload restores the scroll position, possibly after the test has measured the page.
    await js('window.scrollTo(0, 0)');
  });
  const PREVIEW = '[data-testid="drop-preview"]';
  /** Waits until the preview has been drawn where `at` says it belongs; returns where it is. */
  async function previewWhere(at: (pageTop: number) => boolean): Promise<PagePlace> {
    let last: PagePlace | null = null;
    await webkit.driver
      .wait(async () => {
        last = await place(PREVIEW);
        return Boolean(last && at(last.pageTop));
      }, 10_000)
      .catch(() => {
        throw new Error(`the preview stayed at ${JSON.stringify(last)}`);
      });
    return last!;
  }
  const clock = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

  it('each arrow key moves a row 25 px over the content, and the page scrolls just enough to keep the preview in view', async () => {
    await seed(MANY_TASKS);
    const id = MANY_TASKS[0].id;
    await js('arguments[0].focus()', await webkit.driver.findElement(By.css(rowSelector(id))));
    const row = (await place(rowSelector(id)))!;
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // From the row's place down to 16:00, which lies below the window.
    expect(grid.pageTop + 8 * 60).toBeGreaterThan(row.innerHeight);
    const presses = Math.round((grid.pageTop + 8 * 60 - row.pageTop) / KEY_STEP);
    await press(Key.SPACE);
    const previews: PagePlace[] = [];
    for (let i = 1; i <= presses; i++) {
      await press(Key.ARROW_DOWN);
      if (row.pageTop + KEY_STEP * i < grid.pageTop) continue;
      previews.push(await previewWhere((top) => previewUnderRow(top, row.pageTop, i)));
    }
    const steps = previews.slice(1).map((p, i) => p.pageTop - previews[i].pageTop);
    expect(Math.max(...steps)).toBeLessThanOrEqual(30);
    expect(Math.min(...steps)).toBeGreaterThanOrEqual(0);
    // The page scrolls until the preview is in view.
    await webkit.driver.wait(async () => (p => p.top >= 0 && p.bottom <= p.innerHeight)((await place(PREVIEW))!), 10_000, 'waiting for the preview to come into view');
    const last = (await place(PREVIEW))!;
    expect(last.scrollY).toBeGreaterThan(0);
    expect(last.innerHeight - last.bottom).toBeLessThanOrEqual(32);
    await press(Key.SPACE);
    const start = clock(8 * 60 + Math.round(last.pageTop - grid.pageTop));
    expect((await storedBlocks()).map((b) => [b.taskId, b.start])).toEqual([[id, `${await today()} ${start}:00.000`]]);
  });

  it('arrow keys move a block up over the content, and the page scrolls back up with it', async () => {
    await seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
    const [{ instanceId }] = await storedBlocks();
    await js('arguments[0].focus()', await webkit.driver.findElement(By.css(`${blockSelector(instanceId)} [aria-roledescription="draggable time block"]`)));
    // The block at the bottom of the window, as after scrolling down to it.
    await js('arguments[0].scrollIntoView({ block: "end" })', await webkit.driver.findElement(By.css(blockSelector(instanceId))));
    await waitForScrollToSettle();
    const block = (await place(blockSelector(instanceId)))!;
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    expect(block.scrollY).toBeGreaterThan(0);
    await press(Key.SPACE);
    // Up to the first hour, far enough for the block to leave the top of the window.
    const presses = Math.floor((block.pageTop - grid.pageTop) / KEY_STEP);
    expect(block.top - KEY_STEP * presses).toBeLessThan(0);
    let previous = block.pageTop;
    for (let i = 1; i <= presses; i++) {
      await press(Key.ARROW_UP);
      const preview = await previewWhere((top) => previewUnderBlock(top, block.pageTop, i));
      expect(previous - preview.pageTop).toBeLessThanOrEqual(30);
      previous = preview.pageTop;
    }
    // Just enough: the page scrolls until the block's top is the kept room below the window's top.
    const blockTop = block.pageTop - KEY_STEP * presses;
    await webkit.driver.wait(async () => Math.round(blockTop - (await js<number>('return scrollY'))) === 32, 10_000, 'waiting for the page to scroll up');
    const last = (await place(PREVIEW))!;
    expect(last.top).toBeGreaterThanOrEqual(0);
    await press(Key.SPACE);
    const start = clock(8 * 60 + Math.round(last.pageTop - grid.pageTop));
    expect((await storedBlocks()).map((b) => b.start)).toEqual([`${await today()} ${start}:00.000`]);
  });

  const moveTo = (x: number, y: number) =>
    webkit.driver.actions({ async: true }).move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 50 }).perform();
  const scrolledToEnd = () =>
    webkit.driver.wait(() => js<boolean>('return scrollY >= document.documentElement.scrollHeight - innerHeight - 1'), 10_000, 'waiting for the page to scroll to its end');
  /** Whether the page stays where it is over five frames. */
  const staysPut = () =>
    webkit.driver.executeAsyncScript<boolean>(
      'const done = arguments[0]; const y = scrollY; let n = 0; const f = () => (++n < 5 ? requestAnimationFrame(f) : done(scrollY === y)); requestAnimationFrame(f);',
    );

  it('a row held at the bottom edge scrolls the page down to the afternoon, and stops when it leaves the edge', async () => {
    await seed(MANY_TASKS);
    const id = MANY_TASKS[0].id;
    const grip = await rowGrip(id);
    await drag(grip, 0, Math.round(700 - 10 - grip.y), { hold: true });
    await scrolledToEnd();
    await moveTo(grip.x, 350);
    expect(await staysPut()).toBe(true);
    const preview = await previewWhere(() => true);
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    await release();
    const minutes = 8 * 60 + Math.round(preview.pageTop - grid.pageTop);
    expect(minutes).toBeGreaterThanOrEqual(12 * 60);
    expect((await storedBlocks()).map((b) => [b.taskId, b.start])).toEqual([[id, `${await today()} ${clock(minutes)}:00.000`]]);
  });

  it('a block held at the top edge scrolls the page back up to the morning', async () => {
    await seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
    const [{ instanceId }] = await storedBlocks();
    await js('window.scrollTo(0, document.documentElement.scrollHeight)');
    await waitForScrollToSettle();
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // The earliest time the window showed before the drag.
    const firstShown = 8 * 60 + (grid.scrollY - grid.pageTop);
    const card = await box(blockSelector(instanceId));
    await drag({ x: card.x + 40, y: card.y + 20 }, 0, Math.round(5 - (card.y + 20)), { hold: true });
    await webkit.driver.wait(() => js<boolean>('return scrollY === 0'), 10_000, 'waiting for the page to scroll to its top');
    // Back down out of the band, with the block over 08:30.
    await moveTo(card.x + 40, grid.pageTop + 30 + 20);
    expect(await staysPut()).toBe(true);
    await previewWhere(() => true);
    const shown = await placeInGrid('[data-testid="drop-preview"]');
    await release();
    expect(8 * 60 + shown.top).toBeLessThan(firstShown);
    expect(await placeInGrid(blockSelector(instanceId))).toEqual(shown);
  });

  it('a resize held at the bottom edge scrolls the page and stretches the block past the old window bottom', async () => {
    await seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '10:00', end: '11:00' }]);
    const [{ instanceId }] = await storedBlocks();
    // The block's lower edge in the middle of the window.
    await js('window.scrollTo(0, 200)');
    await waitForScrollToSettle();
    const grid = (await place('[data-testid="schedule-grid"]'))!;
    // The latest time the window showed before the resize.
    const lastShown = 8 * 60 + (grid.innerHeight - grid.top);
    const handle = await box(`${blockSelector(instanceId)} [data-testid="resize-handle"]`);
    await drag({ x: handle.x + 50, y: handle.y + 5 }, 0, Math.round(700 - 5 - (handle.y + 5)), { hold: true });
    await scrolledToEnd();
    await moveTo(handle.x + 50, 400);
    expect(await staysPut()).toBe(true);
    const card = (await place(blockSelector(instanceId)))!;
    await release();
    // The live height the pointer chose is the stored length.
    const end = 10 * 60 + Math.round(card.bottom - card.top);
    expect(end).toBeGreaterThan(lastShown);
    expect((await storedBlocks()).map((b) => b.end)).toEqual([`${await today()} ${clock(end)}:00.000`]);
  });
});
