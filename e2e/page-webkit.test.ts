// The same page flows in the app's own engine: the automation build of the
// app under WebKitWebDriver, on the app's origin, in its 244 px window. There
// is no clock control here, so timed cases use the real clock.
import { describe, expect, it } from 'vitest';
import { By, Key, Origin, type WebElement } from 'selenium-webdriver';
import { format } from 'date-fns';
import { enUS } from 'date-fns/locale';
import { openWithStorage, waitForDocument, webKitSessionPerFile } from './support/webkit';

const webkit = webKitSessionPerFile();

/**
 * Resolves once a timer of the page's own, due `ms` from now, has run: any
 * timer of the page due before it has run by then, however busy the machine.
 */
const pageTimer = (ms: number) =>
  webkit.driver.executeAsyncScript('const [ms, done] = arguments; setTimeout(() => done(), ms);', ms);

/** Clears local storage, writes `storage`, and loads `path` afresh (a new document and a new store). */
const load = (path = '/', storage: Record<string, string> = {}) => openWithStorage(webkit.driver, path, storage);

/** A block from shortly before `nowMs` (never before that day's midnight, so it stays today's) to 25 minutes after. */
function blockAround(nowMs: number, content: string, extra: Record<string, unknown> = {}) {
  const start = Math.max(nowMs - 5 * 60_000, new Date(nowMs).setHours(0, 0, 0, 0));
  const end = nowMs + 25 * 60_000;
  const instanceId = `t-${start}`;
  return {
    startTimeMs: start,
    endTimeMs: end,
    instanceId,
    task: { id: 't', content, createdAtMs: start, ...extra, duration: 30, instanceId },
    startTime: new Date(start).toISOString(),
    endTime: new Date(end).toISOString(),
  };
}

const { js } = webkit;
const style = (el: WebElement, prop: string) => js<string>('return getComputedStyle(arguments[0]).getPropertyValue(arguments[1])', el, prop);
const rect = (el: WebElement) =>
  js<{ x: number; y: number; width: number; height: number }>(
    'const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }',
    el,
  );
const storage = () => js<Record<string, string>>('return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))');
const focusedText = () => js<string | undefined>('return document.activeElement?.textContent');
const nowText = async () => (await webkit.driver.findElement(By.css('section[aria-label="Now"] p'))).getText();
const clearAllButton = () => webkit.driver.findElement(By.xpath("//main//button[normalize-space()='Clear All Tasks']"));
const dialogs = () => webkit.driver.findElements(By.css('[role="alertdialog"]'));
const notifications = () => webkit.driver.findElements(By.css('[aria-label="Notifications (F8)"] li'));

async function waitFor(check: () => Promise<boolean>, what: string, timeout = 5_000) {
  await webkit.driver.wait(check, timeout, `waiting for ${what}`);
}
const dialogGone = () => waitFor(async () => (await dialogs()).length === 0, 'the dialog to close');
const notificationGone = (timeout = 5_000) => waitFor(async () => (await notifications()).length === 0, 'the notification to go', timeout);

/**
 * The window is taller than the screen, so the page scrolls and "Clear All Tasks"
 * ends at the bottom edge, where a shown notification covers it: press it by
 * keyboard unless a click is asked for.
 */
async function openDialog(by: 'click' | 'keyboard' = 'keyboard') {
  const button = await clearAllButton();
  if (by === 'click') {
    await button.click();
  } else {
    await js('arguments[0].focus()', button);
    await webkit.driver.actions().sendKeys(Key.ENTER).perform();
  }
  await waitFor(async () => (await dialogs()).length === 1, 'the dialog');
  const [dialog] = await dialogs();
  await js('return Promise.all(arguments[0].getAnimations().map((a) => a.finished))', dialog);
  return dialog;
}

async function clearAll() {
  const dialog = await openDialog();
  await dialog.findElement(By.xpath(".//button[normalize-space()='Clear All']")).click();
  await dialogGone();
  await waitFor(async () => (await notifications()).length === 1, 'a notification');
  const [notification] = await notifications();
  return notification;
}

describe('the page in the app (WebKit)', () => {
  it('starts with the three lists stored as empty arrays, today as the day and the "light" class', async () => {
    await waitFor(async () => (await webkit.driver.findElements(By.css('section[aria-label="Now"] p'))).length === 1, 'the planner');
    const today = await js<string>('return new Date().toDateString()');
    expect(await storage()).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]', lastCheckDay: today });
    expect(await js('return document.documentElement.className')).toBe('light');
    expect(await nowText()).toBe('No task scheduled for now');
  });

  it('lays out the column at the window width of 244 px', async () => {
    await load('/');
    expect(await js('return window.innerWidth')).toBe(244);
    // When the page scrolls, its 4 px scroll bar narrows the area the column is centred in.
    const inner = await js<number>('return document.documentElement.clientWidth');
    const cardX = (inner - 240) / 2 + 8;
    const now = await webkit.driver.findElement(By.css('section[aria-label="Now"]'));
    const r = await rect(now);
    expect([r.x, r.width]).toEqual([cardX, 224]);
    expect(await style(now, 'background-color')).toBe('rgb(23, 24, 26)');
    expect(await style(now, 'border-top-left-radius')).toBe('12px');
    const b = await rect(await clearAllButton());
    expect([b.x, b.width, b.height]).toEqual([cardX, 224, 32]);
    // Scroll bars are 4 px thick in any scrollable area.
    expect(
      await js(`const d = document.createElement('div');
        d.style.cssText = 'overflow: scroll; width: 100px; height: 100px';
        document.body.append(d);
        const thickness = [d.offsetWidth - d.clientWidth, d.offsetHeight - d.clientHeight];
        d.remove();
        return thickness;`),
    ).toEqual([4, 4]);
  });

  it('shows the date in US English upper case', async () => {
    await load('/');
    const expected = format(new Date(), 'EEE d MMM', { locale: enUS }).toUpperCase();
    expect(await webkit.driver.findElements(By.xpath(`//main//*[normalize-space()='${expected}' and not(*)]`))).toHaveLength(1);
  });

  it('shows the covering block in NOW, a goal in green, line breaks as spaces', async () => {
    const now = Date.now();
    await load('/', { scheduledTasks: JSON.stringify([blockAround(now, 'Write\nreport')]) });
    expect(await nowText()).toBe('Write report');
    await load('/', { scheduledTasks: JSON.stringify([blockAround(now, 'Ship', { isGoal: true })]) });
    const text = await webkit.driver.findElement(By.css('section[aria-label="Now"] p'));
    expect(await style(text, 'color')).toBe('rgb(48, 209, 88)');
    const ended = { ...blockAround(now - 30 * 60_000, 'Done before') };
    await load('/', { scheduledTasks: JSON.stringify([ended]) });
    expect(await nowText()).toBe('No task scheduled for now');
  });
});

describe('Clear All dialog in the app (WebKit)', () => {
  const seeded = () => ({
    brainDumpTasks: JSON.stringify([{ id: 'a', content: 'Keep me', createdAtMs: 1 }]),
    scheduledTasks: JSON.stringify([blockAround(Date.now(), 'Keep me')]),
  });

  it('opens centred with the focus on Cancel, traps Tab and ignores a press outside', async () => {
    await load('/', seeded());
    const dialog = await openDialog('click');
    expect(await focusedText()).toBe('Cancel');
    const r = await rect(dialog);
    const height = await js<number>('return window.innerHeight');
    expect(r.width).toBe(224);
    expect(Math.abs(r.x + r.width / 2 - 122)).toBeLessThanOrEqual(1);
    expect(Math.abs(r.y + r.height / 2 - height / 2)).toBeLessThanOrEqual(1);
    const buttons = await dialog.findElements(By.css('button'));
    const [cancel, confirm] = await Promise.all(buttons.map(rect));
    expect([confirm.height, cancel.height, cancel.y - (confirm.y + confirm.height)]).toEqual([40, 40, 8]);

    await webkit.driver.actions().sendKeys(Key.TAB).perform();
    expect(await focusedText()).toBe('Clear All');
    await webkit.driver.actions().sendKeys(Key.TAB).perform();
    expect(await focusedText()).toBe('Cancel');

    await webkit.driver.actions().move({ x: 5, y: 5, origin: Origin.VIEWPORT }).click().perform();
    // The page takes the next key after the click: had the click closed the
    // dialog, Tab would move on from the button the focus returned to.
    await webkit.driver.actions().sendKeys(Key.TAB).perform();
    expect(await js('return document.activeElement?.closest("[role=alertdialog]") !== null')).toBe(true);
    expect(await dialogs()).toHaveLength(1);
    await webkit.driver.actions().sendKeys(Key.ESCAPE).perform();
    await dialogGone();
    expect(await focusedText()).toBe('Clear All Tasks');
    expect(JSON.parse((await storage()).brainDumpTasks)).toHaveLength(1);
  });

  it('Cancel keeps everything; Clear All empties the lists and confirms', async () => {
    await load('/', seeded());
    const dialog = await openDialog();
    await dialog.findElement(By.xpath(".//button[normalize-space()='Cancel']")).click();
    await dialogGone();
    expect(await nowText()).toBe('Keep me');

    const notification = await clearAll();
    const stored = await storage();
    expect([stored.brainDumpTasks, stored.goalTasks, stored.scheduledTasks]).toEqual(['[]', '[]', '[]']);
    expect(await nowText()).toBe('No task scheduled for now');
    expect(await notification.getText()).toBe('All tasks have been removed');
    expect(await notification.getAttribute('title')).toBe('All tasks cleared');
    await openDialog();
    await webkit.driver.actions().sendKeys(Key.ESCAPE).perform();
    await dialogGone();
  });
});

describe('notifications in the app (WebKit)', () => {
  it('sits at the bottom left, 224 px wide, and a new one replaces it', async () => {
    await load('/');
    const first = await clearAll();
    await js('return Promise.all(arguments[0].getAnimations().map((a) => a.finished))', first);
    const r = await rect(first);
    const height = await js<number>('return window.innerHeight');
    expect([r.x, r.width, r.y + r.height]).toEqual([8, 224, height - 8]);
    expect(await style(first, 'background-color')).toBe('rgb(31, 31, 31)');
    await js('arguments[0].setAttribute("data-first", "")', first);
    await clearAll();
    const all = await notifications();
    expect(all).toHaveLength(1);
    expect(await all[0].getAttribute('data-first')).toBeNull();
  });

  it('closes by itself about 5 s after it appeared, and holds while hovered', async () => {
    await load('/');
    const notification = await clearAll();
    await webkit.driver.actions().move({ origin: notification }).perform();
    // Its 5 s countdown, had it gone on, would have run before this timer.
    await pageTimer(6_000);
    expect(await notification.getAttribute('data-state')).toBe('open');
    await webkit.driver.actions().move({ x: 120, y: 20, origin: Origin.VIEWPORT }).perform();
    await pageTimer(3_000);
    expect(await notification.getAttribute('data-state')).toBe('open');
    // And the countdown does go on once the pointer has left.
    await notificationGone(10_000);
  });

  it('springs back from a short swipe and closes on a long one', async () => {
    await load('/');
    const notification = await clearAll();
    const swipe = (dx: number) =>
      webkit.driver
        .actions()
        .move({ origin: notification, x: -60, y: 0 })
        .press()
        .move({ origin: Origin.POINTER, x: dx, y: 0, duration: 200 })
        .release()
        .perform();
    await swipe(40);
    // The release ends the swipe one way or the other: cancelled, it springs back.
    await waitFor(async () => (await notification.getAttribute('data-swipe')) === 'cancel', 'the swipe to spring back');
    expect(await notification.getAttribute('data-state')).toBe('open');
    await swipe(60);
    await notificationGone();
  });

  it('closes on its close button, on Escape, and F8 focuses the area', async () => {
    await load('/');
    const notification = await clearAll();
    await webkit.driver.actions().move({ origin: notification }).perform();
    await notification.findElement(By.css('button[aria-label="Close"]')).click();
    await notificationGone();

    await clearAll();
    await webkit.driver.actions().sendKeys(Key.F8).perform();
    expect(await js('return document.activeElement?.closest("[role=region]")?.getAttribute("aria-label")')).toBe(
      'Notifications (F8)',
    );
    await webkit.driver.actions().sendKeys(Key.ESCAPE).perform();
    await notificationGone();
  });
});

describe('theme and routes in the app (WebKit)', () => {
  it.each([
    ['dark', 'dark', 'rgb(9, 9, 11)'],
    ['sepia', '', 'rgb(31, 31, 31)'],
    ['light', 'light', 'rgb(31, 31, 31)'],
  ])('stored "%s" gives the class "%s" and notifications in %s', async (theme, cls, background) => {
    await load('/', { 'roriviv-theme': theme });
    expect(await js('return document.documentElement.className')).toBe(cls);
    const notification = await clearAll();
    expect(await style(notification, 'background-color')).toBe(background);
  });

  it('shows the not-found page for another path, and "Return to Home" reloads the planner with its tasks', async () => {
    await load('/missing/page', { scheduledTasks: JSON.stringify([blockAround(Date.now(), 'Still here')]) });
    const heading = await webkit.driver.findElement(By.xpath("//h1[normalize-space()='404']"));
    expect(await style(heading, 'font-size')).toBe('36px');
    expect(await webkit.driver.findElement(By.xpath("//*[normalize-space()='Oops! Page not found']")).isDisplayed()).toBe(true);
    expect(await js('return Object.keys(localStorage)')).toEqual(['scheduledTasks']);
    await js('window.__stale = true');
    await webkit.driver.findElement(By.linkText('Return to Home')).click();
    await waitForDocument(webkit.driver, 'return !window.__stale && location.pathname === "/"', 5_000, 'the reload');
    await waitFor(async () => (await webkit.driver.findElements(By.css('section[aria-label="Now"] p'))).length === 1, 'the planner');
    expect(await nowText()).toBe('Still here');
  });
});
