// Damaged stored data in the app's own engine: what cannot be read is kept
// in the origin's IndexedDB before the list is written back, the user is
// told, and the copy is still there after a restart.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { PAGE_DRAWN, startWebKitSession, tempHome, writeStorageAndOpen, type TempHome, type WebKitSession } from './support/webkit';

const SET_ASIDE_TITLE = 'Saved tasks set aside';
const SET_ASIDE_DESCRIPTION = 'Some saved tasks could not be read and were kept aside.';

let home: TempHome;
let session: WebKitSession;
let driver: WebDriver;

beforeAll(async () => {
  home = tempHome();
  session = await startWebKitSession({ home });
  driver = session.driver;
}, 60_000);

afterAll(async () => {
  await session?.stop();
  home?.remove();
});

const js = <T>(script: string, ...args: unknown[]) => driver.executeScript(script, ...args) as Promise<T>;
const storage = () => js<Record<string, string>>('return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))');
/** Shown notifications as "title: description". */
const notificationTexts = () =>
  js<string[]>('return [...document.querySelectorAll(\'[aria-label="Notifications (F8)"] li\')].map((li) => li.title + ": " + li.textContent)');

/**
 * Empties local storage and the set-aside database, stores `items` (a value
 * given as { repeat, times } is built in the page), and loads the planner afresh.
 */
async function load(items: Record<string, string | { prefix: string; repeat: string; times: number; suffix?: string }>) {
  // Written from a page without the planner, so that no planner holds the set-aside database open
  // while it is deleted.
  await writeStorageAndOpen(
    driver,
    `const done = arguments[arguments.length - 1];
     localStorage.clear();
     for (const [k, v] of Object.entries(arguments[0])) {
       localStorage.setItem(k, typeof v === 'string' ? v : v.prefix + v.repeat.repeat(v.times) + (v.suffix ?? ''));
     }
     const deleting = indexedDB.deleteDatabase('dayloft');
     deleting.onsuccess = deleting.onerror = deleting.onblocked = () => done();`,
    [items],
    '/',
    PAGE_DRAWN,
    30_000,
  );
}

interface KeptEntry {
  key: string;
  savedAt: string;
  reason: string;
  /** Long values come back as their length and first characters. */
  value: string | { length: number; head: string };
}

/** The set-aside records, read straight from IndexedDB. */
function keptEntries(): Promise<KeptEntry[]> {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const open = indexedDB.open('dayloft');
     open.onerror = () => done('cannot open: ' + open.error);
     open.onsuccess = () => {
       const db = open.result;
       if (!db.objectStoreNames.contains('setAside')) { db.close(); done([]); return; }
       const all = db.transaction('setAside').objectStore('setAside').getAll();
       all.onsuccess = () => {
         db.close();
         done(all.result.map((e) => ({ ...e, value: e.value.length > 200 ? { length: e.value.length, head: e.value.slice(0, 10) } : e.value })));
       };
     };`,
  );
}

async function waitForNotification(text: string) {
  await driver.wait(async () => (await notificationTexts()).some((t) => t.includes(text)), 30_000, `the notification "${text}"`);
}
const waitForSetAsideNotice = () => waitForNotification(SET_ASIDE_DESCRIPTION);

const task = (id: string, content: string, extra: Record<string, unknown> = {}) => ({ id, content, createdAtMs: 1_797_000_000_000, ...extra });

describe('stored data that cannot be read, in the app (WebKit)', () => {
  it('keeps non-array JSON and JSON behind a byte-order mark exactly, writes empty lists back, and says so once', async () => {
    const objectOfTasks = JSON.stringify({ 0: task('a', 'Call the bank'), 1: task('b', 'Buy bread') });
    const doubleEncoded = JSON.stringify(JSON.stringify([task('g', 'Ship it', { isGoal: true })]));
    const withBom = `\uFEFF${JSON.stringify([task('c', 'Hidden behind a mark')])}`;
    await load({ brainDumpTasks: objectOfTasks, goalTasks: doubleEncoded, scheduledTasks: withBom });
    await waitForSetAsideNotice();
    const kept = await keptEntries();
    expect(kept.map(({ key, reason, value }) => ({ key, reason, value }))).toEqual([
      { key: 'brainDumpTasks', reason: 'not a list', value: objectOfTasks },
      { key: 'goalTasks', reason: 'not a list', value: doubleEncoded },
      { key: 'scheduledTasks', reason: 'not valid JSON', value: withBom },
    ]);
    const stored = await storage();
    expect([stored.brainDumpTasks, stored.goalTasks, stored.scheduledTasks]).toEqual(['[]', '[]', '[]']);
    expect(Object.keys(stored).filter((k) => k.includes('unreadable'))).toEqual([]);
    const texts = await notificationTexts();
    expect(texts).toEqual([`${SET_ASIDE_TITLE}: ${SET_ASIDE_DESCRIPTION}`]);

    // The next start finds readable lists: nothing more is kept and nothing is said.
    await load({ ...(await storage()) });
    await driver.wait(async () => (await storage()).lastCheckDay !== undefined, 5_000, 'the store');
    await driver.sleep(500);
    expect(await notificationTexts()).toEqual([]);
  });

  it('repairs a list too large to be copied beside itself, saves new tasks, and the copy survives a restart', async () => {
    // 2.7 M characters of unreadable text: more than half of the 5 MiB quota.
    await load({ scheduledTasks: { prefix: '[', repeat: 'x', times: 2_700_000 } });
    await waitForSetAsideNotice();
    expect((await storage()).scheduledTasks).toBe('[]');

    await driver.findElement(By.xpath("//button[normalize-space()='Add task']")).click();
    const field = await driver.findElement(By.css('[placeholder="Add task..."]'));
    await field.sendKeys('Saved after the repair', Key.ENTER);
    await driver.wait(async () => ((await storage()).brainDumpTasks ?? '').includes('Saved after the repair'), 5_000, 'the new task stored');
    expect((await notificationTexts()).some((t) => t.includes('could not be saved'))).toBe(false);

    await session.stop();
    session = await startWebKitSession({ home });
    driver = session.driver;
    const kept = await keptEntries();
    expect(kept).toEqual([
      { key: 'scheduledTasks', savedAt: expect.any(String), reason: 'not valid JSON', value: { length: 2_700_001, head: '[xxxxxxxxx' } },
    ]);
    expect(JSON.parse((await storage()).brainDumpTasks).map((t: { content: string }) => t.content)).toEqual(['Saved after the repair']);
    // Kept in the app's own data folder, beside its local storage.
    const dataDir = join(home.env.XDG_DATA_HOME, 'tech.orchell.dayloft');
    const files = readdirSync(dataDir, { recursive: true }).map(String);
    expect(files.some((f) => /indexeddb/i.test(f))).toBe(true);
  });
});

describe('odd stored values in the app (WebKit)', () => {
  it('keeps a task whose "completed" is the text "false" through the rollover, and one with a lone surrogate', async () => {
    const tasks = [
      task('done', 'Finished yesterday', { completed: true }),
      task('text', 'Not done at all', { completed: 'false' }),
      task('half', 'Half an emoji \uD83D'),
    ];
    await load({ brainDumpTasks: JSON.stringify(tasks), lastCheckDay: 'Mon Dec 14 2020' });
    await driver.wait(async () => (await storage()).lastCheckDay !== 'Mon Dec 14 2020', 10_000, 'the rollover');
    const stored = JSON.parse((await storage()).brainDumpTasks);
    expect(stored.map((t: { id: string; completed?: unknown }) => [t.id, t.completed])).toEqual([
      ['text', 'false'],
      ['half', undefined],
    ]);
    expect(stored[1].content).toBe('Half an emoji \uD83D');
    const circles = await driver.findElements(By.css('button[aria-label^="Mark as"]'));
    expect(await Promise.all(circles.map((c) => c.getAttribute('aria-label')))).toEqual(['Mark as done', 'Mark as done']);
    expect(await notificationTexts()).toEqual([]);
  });

  it('says once that storage is nearly full when the stored lists pass 80 % of the 5 MiB', async () => {
    // About 4.1 MiB of Latin-1 text in one goal.
    await load({ goalTasks: { prefix: '[{"id":"g","content":"', repeat: 'x', times: 4.1 * 1024 * 1024, suffix: '","isGoal":true,"createdAtMs":1}]' } });
    await waitForNotification('Remove tasks you no longer need');
    expect(await notificationTexts()).toEqual(['Storage nearly full: Remove tasks you no longer need to keep room for new ones.']);
  });
});

