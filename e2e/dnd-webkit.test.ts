import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, Key, Origin, type WebDriver } from 'selenium-webdriver';
import { startWebKitSession, waitForDocument, type WebKitSession } from './support/webkit';
import {
  blockSelector,
  readStoredBlocks,
  readTaskOrder,
  rowSelector,
  slotSelector,
  writeSeed,
  type Box,
  type SeedBlock,
  type SeedTask,
  type StoredBlockTimes,
} from './dnd-support';

// The same drags in the app's own engine: the automation build of the app
// under WebKitWebDriver, with pointer moves sent in small steps. The page runs
// on the machine's clock and zone, so expectations use the page's today.

const A: SeedTask = { id: 'a', content: 'A' };
const B: SeedTask = { id: 'b', content: 'B' };
const C: SeedTask = { id: 'c', content: 'C' };
const D: SeedTask = { id: 'd', content: 'D' };

let session: WebKitSession;
let driver: WebDriver;

beforeAll(async () => {
  session = await startWebKitSession();
  driver = session.driver;
}, 60_000);

afterAll(async () => {
  await session?.stop();
});

const js = <T>(script: string, ...args: unknown[]) => driver.executeScript(script, ...args) as Promise<T>;

async function seed(tasks: SeedTask[], blocks: SeedBlock[] = []) {
  // The reload is left to a timer so that the script returns before the page unloads.
  await js(`window.__stale = true; (${writeSeed.toString()})(arguments[0]); setTimeout(() => location.reload(), 0);`, { tasks, blocks });
  await waitForDocument(driver, 'return !window.__stale && !!document.querySelector(\'[data-time="20:00"]\')');
}

const storedBlocks = () => js<StoredBlockTimes[]>(`return (${readStoredBlocks.toString()})()`);
const storedTaskOrder = () => js<string[]>(`return (${readTaskOrder.toString()})()`);
const today = () => js<string>("const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`");

async function box(selector: string): Promise<Box> {
  const el = await driver.findElement(By.css(selector));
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
  const actions = driver.actions({ async: true });
  const x0 = Math.round(from.x);
  const y0 = Math.round(from.y);
  actions.move({ x: x0, y: y0, origin: Origin.VIEWPORT }).press();
  for (let i = 1; i <= steps; i++) {
    actions.move({ x: Math.round(x0 + (dx * i) / steps), y: Math.round(y0 + (dy * i) / steps), origin: Origin.VIEWPORT, duration: 8 });
  }
  if (!opts.hold) actions.release();
  await actions.perform();
}

const release = () => driver.actions({ async: true }).release().perform();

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
    await driver.sleep(100);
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
    for (let i = 0; i < 10 && (await focused()) !== 'a'; i++) await driver.actions().sendKeys(Key.TAB).perform();
    expect(await focused()).toBe('a');
    const row = await box(rowSelector('a'));
    const slot = await box(slotSelector('10:00'));
    await driver.actions().sendKeys(Key.SPACE).perform();
    for (let i = 0; i < Math.round((slot.y - row.y) / 25); i++) await driver.actions().sendKeys(Key.ARROW_DOWN).perform();
    const preview = await placeInGrid('[data-testid="drop-preview"]');
    await driver.actions().sendKeys(Key.SPACE).perform();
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
    expect(await driver.findElements(By.css('[data-testid="drop-preview"]'))).toHaveLength(1);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    expect(await driver.findElements(By.css('[data-testid="drop-preview"]'))).toHaveLength(0);
    await release();
    expect(await storedBlocks()).toEqual([]);
    expect(await storedTaskOrder()).toEqual(['A', 'B']);
  });
});
