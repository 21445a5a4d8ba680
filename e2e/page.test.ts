// The built page in headless Chromium, served by the host's own request
// resolver (dayloft-serve), in a window as wide as the app's: what only a real
// browser shows (layout, colours, focus, timers, storage, routing).
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { launchChromium, newAppPage, type PageOptions } from './support/chromium';
import { startPageServer } from './support/server';

let browser: Browser;
let server: { url: string; stop(): Promise<void> };
let contexts: BrowserContext[] = [];

beforeAll(async () => {
  server = await startPageServer();
  browser = await launchChromium();
});

afterEach(async () => {
  await Promise.all(contexts.map((c) => c.close()));
  contexts = [];
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

// Tuesday 15 December 2026 in Berlin, UTC+1.
const berlin = (hms: string) => new Date(`2026-12-15T${hms}+01:00`);
const TODAY = 'TUE 15 DEC';

function blockJson(id: string, content: string, start: Date, end: Date, extra: Record<string, unknown> = {}) {
  const instanceId = `${id}-${start.getTime() - 3_600_000}`;
  return {
    startTimeMs: start.getTime(),
    endTimeMs: end.getTime(),
    instanceId,
    task: { id, content, createdAtMs: start.getTime() - 7_200_000, ...extra, duration: 30, instanceId },
    startTime: start.toISOString(),
    endTime: end.toISOString(),
  };
}

const task = (id: string, content: string) => ({ id, content, createdAtMs: 1_765_000_000_000 });

interface OpenOptions extends PageOptions {
  /** Written to local storage before the page's first load (not again on reloads). */
  storage?: Record<string, string>;
  path?: string;
  /** "fixed": Date frozen at `time`; "paused": fake timers, paused a little after `time`. */
  clock?: { mode: 'fixed' | 'paused'; time: Date };
}

interface Opened {
  page: Page;
  errors: string[];
}

async function open(opts: OpenOptions = {}): Promise<Opened> {
  const { context, page } = await newAppPage(browser, opts);
  contexts.push(context);
  const errors: string[] = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
  });
  if (opts.storage) {
    await context.addInitScript((seed) => {
      if (sessionStorage.getItem('seeded')) return;
      for (const [key, value] of Object.entries(seed)) localStorage.setItem(key, value);
      sessionStorage.setItem('seeded', '1');
    }, opts.storage);
  }
  if (opts.clock?.mode === 'fixed') await page.clock.setFixedTime(opts.clock.time);
  if (opts.clock?.mode === 'paused') await page.clock.install({ time: opts.clock.time });
  await page.goto(new URL(opts.path ?? '/', server.url).href);
  if (opts.clock?.mode === 'paused') await page.clock.pauseAt(opts.clock.time.getTime() + 5_000);
  return { page, errors };
}

const css = (loc: Locator, prop: string) => loc.evaluate((el, p) => getComputedStyle(el).getPropertyValue(p), prop);
async function box(loc: Locator) {
  const b = await loc.boundingBox();
  if (!b) throw new Error('element has no box');
  return b;
}
const storageOf = (page: Page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));

const nowText = (page: Page) => page.getByRole('region', { name: 'Now' }).locator('p');
// Found by text, not by role: while the dialog is open the page behind it is hidden from assistive technology.
const clearAllButton = (page: Page) => page.locator('main button').filter({ hasText: /^Clear All Tasks$/ });
const dialog = (page: Page) => page.getByRole('alertdialog');
const notifications = (page: Page) => page.getByRole('region', { name: 'Notifications (F8)' }).locator('li');

async function clearAll(page: Page) {
  await clearAllButton(page).click();
  await dialog(page).getByRole('button', { name: 'Clear All' }).click();
  await dialog(page).waitFor({ state: 'detached' });
}

describe('first start', () => {
  it('writes the three lists as empty arrays and today as the day, no theme, and shows the empty planner', async () => {
    const { page, errors } = await open({ clock: { mode: 'fixed', time: berlin('09:00:00') } });
    await expect.poll(() => nowText(page).textContent()).toBe('No task scheduled for now');
    expect(await storageOf(page)).toEqual({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]', lastCheckDay: 'Tue Dec 15 2026' });
    expect(await page.getByText(TODAY, { exact: true }).count()).toBe(1);
    expect(await page.evaluate(() => document.documentElement.className)).toBe('light');
    expect(errors).toEqual([]);
  });

  it('lays out the column, cards and button at the 244 px window width', async () => {
    const { page } = await open({ clock: { mode: 'fixed', time: berlin('09:00:00') } });
    const body = page.locator('body');
    expect(await css(body, 'background-color')).toBe('rgb(14, 14, 14)');
    expect(await css(body, 'margin')).toBe('0px');

    const header = page.getByText(TODAY, { exact: true });
    const headerCard = page.getByTestId('date-header');
    const nowCard = page.getByRole('region', { name: 'Now' });
    for (const card of [headerCard, nowCard]) {
      const b = await box(card);
      expect([b.x, b.width]).toEqual([10, 224]);
      expect(await css(card, 'background-color')).toBe('rgb(23, 24, 26)');
      expect(await css(card, 'border')).toBe('1px solid rgb(31, 32, 35)');
      expect(await css(card, 'border-radius')).toBe('12px');
      // The header's day buttons sit in its side padding.
      expect(await css(card, 'padding')).toBe(card === headerCard ? '16px 8px' : '16px');
      expect(await css(card, 'box-shadow')).toBe(
        'rgba(0, 0, 0, 0.1) 0px 10px 15px -3px, rgba(0, 0, 0, 0.1) 0px 4px 6px -4px',
      );
    }
    // Stack padding 8 px above the first card, 8 px between cards.
    const hb = await box(headerCard);
    const nb = await box(nowCard);
    expect(hb.y).toBe(8);
    expect(nb.y - (hb.y + hb.height)).toBe(8);
    // 16 px padding + one 16 px line + 2 px border.
    expect(hb.height).toBe(50);
    expect([await css(header, 'font-size'), await css(header, 'line-height'), await css(header, 'font-weight')]).toEqual([
      '12px',
      '16px',
      '500',
    ]);

    const label = nowCard.getByText('NOW', { exact: true });
    expect(await css(label, 'color')).toBe('rgb(255, 59, 48)');
    expect(await css(label, 'margin-bottom')).toBe('4px');
    const empty = nowText(page);
    // The secondary grey, a little lighter than #8E8E93 so that it holds 4.5:1 on the meetings' hatching too.
    expect([await css(empty, 'color'), await css(empty, 'font-style'), await css(empty, 'font-size')]).toEqual([
      'rgb(152, 152, 157)',
      'italic',
      '12px',
    ]);

    const button = clearAllButton(page);
    const bb = await box(button);
    expect([bb.x, bb.width, bb.height]).toEqual([10, 224, 32]);
    expect(await css(button, 'color')).toBe('rgb(255, 59, 48)');
    expect(await css(button, 'background-color')).toBe('rgba(0, 0, 0, 0)');
    expect(await css(button, 'transition-duration')).toBe('0.15s');
    await button.hover();
    await expect.poll(() => css(button, 'color')).toBe('rgb(255, 255, 255)');
  });
});

describe('schedule grid', () => {
  it('puts the lines, the drop slots and the hour labels at their times', async () => {
    const { page } = await open({ clock: { mode: 'fixed', time: berlin('07:00:00') } });
    const place = await page.evaluate(() => {
      const grid = document.querySelector('[data-testid="schedule-grid"]')!.getBoundingClientRect();
      const boxes = (selector: string) =>
        [...document.querySelectorAll(selector)].map((e) => {
          const r = e.getBoundingClientRect();
          return { top: r.top - grid.top, height: r.height, left: r.left - grid.left, width: r.width };
        });
      const slot = document.querySelector('[data-time="9:15"]')!.getBoundingClientRect();
      return {
        gridWidth: grid.width,
        hours: boxes('[data-line="hour"]'),
        quarters: boxes('[data-line="quarter"]'),
        slots: boxes('[data-time]'),
        labels: boxes('[data-hour]').map((b) => b.top),
        pm: boxes('[data-hour="12"] > span')[0],
        // Slots lie above the lines: a press between lines lands on a slot.
        hit: document.elementFromPoint(slot.left + slot.width / 2, slot.top + 1)?.getAttribute('data-time'),
      };
    });
    const full = { left: 0, width: place.gridWidth };
    expect(place.hours).toEqual(Array.from({ length: 13 }, (_, i) => ({ top: 60 * i, height: 1, ...full })));
    expect(place.quarters).toEqual(Array.from({ length: 48 }, (_, i) => ({ top: 15 * (i + 1) + 0.25, height: 1, ...full })));
    expect(place.slots).toEqual(Array.from({ length: 49 }, (_, i) => ({ top: 15 * i, height: 15, ...full })));
    // Each number's 16 px line is centred on its hour line; "PM" ends where the 12's box begins.
    expect(place.labels).toEqual(Array.from({ length: 13 }, (_, i) => 60 * i - 8));
    expect([place.pm.top, place.pm.height]).toEqual([4 * 60 - 8 - 12, 12]);
    expect(place.hit).toBe('9:15');
  });
});

describe('NOW card', () => {
  const block = blockJson('t1', 'Write\nreport', berlin('10:00:00'), berlin('10:30:00'));

  it.each([
    ['09:59:59.999', 'No task scheduled for now'],
    ['10:00:00.000', 'Write report'],
    ['10:29:59.999', 'Write report'],
    ['10:30:00.000', 'No task scheduled for now'],
  ])('at %s reads "%s"', async (time, text) => {
    const { page } = await open({
      storage: { scheduledTasks: JSON.stringify([block]) },
      clock: { mode: 'fixed', time: berlin(time) },
    });
    await expect.poll(() => nowText(page).textContent()).toBe(text);
    expect(await css(nowText(page), 'color')).toBe(
      text === 'Write report' ? 'rgb(255, 255, 255)' : 'rgb(152, 152, 157)',
    );
  });

  it('shows a goal in green and the first covering block in store order', async () => {
    const goal = blockJson('g1', 'Ship it', berlin('10:15:00'), berlin('11:00:00'), { isGoal: true });
    const { page } = await open({
      storage: { scheduledTasks: JSON.stringify([goal, block]) },
      clock: { mode: 'fixed', time: berlin('10:20:00') },
    });
    await expect.poll(() => nowText(page).textContent()).toBe('Ship it');
    expect(await css(nowText(page), 'color')).toBe('rgb(48, 209, 88)');
  });

  it('refreshes every minute: the block appears and goes with the clock', async () => {
    const { page } = await open({
      storage: { scheduledTasks: JSON.stringify([block]) },
      clock: { mode: 'paused', time: berlin('09:59:00') },
    });
    // Paused at 09:59:05; the first refresh after the load comes at about 10:00:00.
    expect(await nowText(page).textContent()).toBe('No task scheduled for now');
    await page.clock.runFor(60_000);
    await expect.poll(() => nowText(page).textContent()).toBe('Write report');
    await page.clock.runFor(29 * 60_000);
    expect(await nowText(page).textContent()).toBe('Write report');
    await page.clock.runFor(60_000);
    await expect.poll(() => nowText(page).textContent()).toBe('No task scheduled for now');
  });

  it('empties at once when everything is cleared', async () => {
    const { page } = await open({
      storage: { scheduledTasks: JSON.stringify([block]) },
      clock: { mode: 'fixed', time: berlin('10:10:00') },
    });
    await expect.poll(() => nowText(page).textContent()).toBe('Write report');
    await clearAll(page);
    expect(await nowText(page).textContent()).toBe('No task scheduled for now');
  });
});

describe('Clear All dialog', () => {
  const seeded = {
    brainDumpTasks: JSON.stringify([task('a', 'Keep me')]),
    scheduledTasks: JSON.stringify([blockJson('a', 'Keep me', berlin('10:00:00'), berlin('10:30:00'))]),
    lastCheckDay: 'Tue Dec 15 2026',
  };

  async function openDialog() {
    const opened = await open({ storage: seeded, clock: { mode: 'fixed', time: berlin('10:10:00') } });
    await clearAllButton(opened.page).click();
    await dialog(opened.page).waitFor();
    return opened;
  }

  it('opens centred, 224 px wide, with focus on Cancel and "Clear All" above it', async () => {
    const { page } = await openDialog();
    const content = dialog(page);
    expect(await clearAllButton(page).getAttribute('aria-expanded')).toBe('true');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Cancel');
    expect([await css(content, 'animation-duration'), await css(content, 'z-index')]).toEqual(['0.15s', '50']);

    // The dimming is the modal dialog's own backdrop, fixed over the whole window.
    const backdrop = await content.evaluate((el) => {
      const b = getComputedStyle(el, '::backdrop');
      return [el.matches(':modal'), b.backgroundColor, b.position, b.top, b.right, b.bottom, b.left];
    });
    expect(backdrop).toEqual([true, 'rgba(0, 0, 0, 0.8)', 'fixed', '0px', '0px', '0px', '0px']);

    // Let the 150 ms opening finish before measuring.
    await content.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const b = await box(content);
    expect(b.width).toBe(224);
    expect(b.x).toBe(10);
    expect(Math.abs(b.y + b.height / 2 - 600)).toBeLessThanOrEqual(1);
    expect([
      await css(content, 'background-color'),
      await css(content, 'border'),
      await css(content, 'border-radius'),
      await css(content, 'padding'),
    ]).toEqual(['rgb(23, 24, 26)', '1px solid rgb(31, 32, 35)', '12px', '24px 16px']);

    const title = content.getByRole('heading', { name: 'Clear All Tasks' });
    const description = content.getByText('Are you sure you want to clear all tasks? You can undo this with Ctrl+Z.');
    expect([await css(title, 'font-size'), await css(title, 'line-height'), await css(title, 'font-weight')]).toEqual([
      '18px',
      '28px',
      '600',
    ]);
    expect([await css(title, 'text-align'), await css(description, 'text-align')]).toEqual(['center', 'center']);
    expect([await css(description, 'font-size'), await css(description, 'color')]).toEqual([
      '14px',
      'rgb(161, 161, 170)',
    ]);

    const confirm = content.getByRole('button', { name: 'Clear All' });
    const cancel = content.getByRole('button', { name: 'Cancel' });
    const cb = await box(confirm);
    const xb = await box(cancel);
    expect([cb.width, cb.height, xb.width, xb.height]).toEqual([190, 40, 190, 40]);
    expect(xb.y - (cb.y + cb.height)).toBe(8);
    // A red deep enough for white text at 4.5:1; the red of text and marks stays #FF3B30.
    expect([await css(confirm, 'background-color'), await css(confirm, 'font-size')]).toEqual([
      'rgb(217, 45, 32)',
      '14px',
    ]);
    expect([await css(cancel, 'background-color'), await css(cancel, 'border')]).toEqual([
      'rgb(31, 32, 35)',
      '1px solid rgb(31, 32, 35)',
    ]);
    await confirm.hover();
    await expect.poll(() => css(confirm, 'background-color')).toBe('rgb(196, 39, 27)');
    await cancel.hover();
    await expect.poll(() => css(cancel, 'background-color')).toBe('rgb(47, 48, 51)');
  });

  it('keeps Tab inside, wrapping both ways', async () => {
    const { page } = await openDialog();
    const focused = () => page.evaluate(() => document.activeElement?.textContent);
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('Clear All');
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('Cancel');
    await page.keyboard.press('Shift+Tab');
    expect(await focused()).toBe('Clear All');
  });

  it('"Clear All" empties the stored lists, keeps the day, confirms with a notification', async () => {
    const { page } = await openDialog();
    await dialog(page).getByRole('button', { name: 'Clear All' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    expect(await storageOf(page)).toEqual({
      brainDumpTasks: '[]',
      goalTasks: '[]',
      scheduledTasks: '[]',
      lastCheckDay: 'Tue Dec 15 2026',
    });
    await expect.poll(() => notifications(page).textContent()).toBe('All tasks have been removed');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Clear All Tasks');
  });

  it.each([
    ['Cancel', (page: Page) => dialog(page).getByRole('button', { name: 'Cancel' }).click()],
    ['Escape', (page: Page) => page.keyboard.press('Escape')],
  ])('%s closes it and keeps everything', async (_case, close) => {
    const { page } = await openDialog();
    const before = await storageOf(page);
    await close(page);
    await dialog(page).waitFor({ state: 'detached' });
    expect(await storageOf(page)).toEqual(before);
    expect(await nowText(page).textContent()).toBe('Keep me');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Clear All Tasks');
    expect(await clearAllButton(page).getAttribute('aria-expanded')).toBe('false');
    expect(await notifications(page).count()).toBe(0);
  });

  it('plays the 150 ms closing animation before removing the dialog', async () => {
    const { page } = await openDialog();
    await dialog(page).evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const closing = await page.evaluate(async () => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      await new Promise((r) => setTimeout(r, 20));
      const content = document.querySelector('[role="alertdialog"]');
      return content
        ? [content.getAttribute('data-state'), getComputedStyle(content).animationDuration, getComputedStyle(content, '::backdrop').animationName !== 'none']
        : null;
    });
    expect(closing).toEqual(['closed', '0.15s', true]);
    await dialog(page).waitFor({ state: 'detached' });
  });

  it('stays open on a press outside it', async () => {
    const { page } = await openDialog();
    await page.mouse.click(5, 5);
    await page.mouse.click(230, 1190);
    await page.waitForTimeout(300);
    expect(await dialog(page).isVisible()).toBe(true);
    expect(JSON.parse((await storageOf(page)).brainDumpTasks ?? '[]')).toHaveLength(1);
  });
});

describe('a notification when a block starts', () => {
  it('raises one Web Notification with the first line and the range when a block starts; none for one already running', async () => {
    const { page, errors } = await open({
      storage: {
        scheduledTasks: JSON.stringify([
          blockJson('run', 'Already running', berlin('09:30:00'), berlin('10:30:00')),
          blockJson('next', 'Deep work\nno mail', berlin('10:00:00'), berlin('10:45:00')),
        ]),
      },
      clock: { mode: 'paused', time: berlin('09:59:00') },
    });
    await nowText(page).waitFor();
    // Stands in for the desktop: records what the page asks it to show.
    await page.evaluate(() => {
      const shown: unknown[] = [];
      Object.assign(window, { shown });
      (window as unknown as { Notification: unknown }).Notification = class {
        static permission = 'granted';
        onclick: (() => void) | null = null;
        constructor(title: string, options: NotificationOptions) {
          shown.push([title, options.body]);
        }
      };
    });
    await page.clock.runFor(50_000);
    expect(await page.evaluate(() => (window as unknown as { shown: unknown[] }).shown)).toEqual([]);
    await page.clock.runFor(10_000);
    expect(await page.evaluate(() => (window as unknown as { shown: unknown[] }).shown)).toEqual([['Deep work', '10 - 10:45AM']]);
    await page.clock.runFor(60 * 60_000);
    expect(await page.evaluate(() => (window as unknown as { shown: unknown[] }).shown)).toHaveLength(1);
    expect(errors).toEqual([]);
  });
});

describe('in a window 640 px wide or more', () => {
  it('puts the dialog buttons in a row at the right, left-aligns its texts and anchors notifications right', async () => {
    const { page } = await open({ clock: { mode: 'paused', time: berlin('09:00:00') } });
    await page.setViewportSize({ width: 800, height: 700 });
    await clearAll(page);
    const notification = notifications(page);
    await notification.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const tb = await box(notification);
    expect([tb.x + tb.width, tb.width]).toEqual([800 - 8, 224]);

    await clearAllButton(page).click();
    const content = dialog(page);
    await content.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const title = content.getByRole('heading', { name: 'Clear All Tasks' });
    expect(await css(title, 'text-align')).toBe('left');
    const cb = await box(content);
    const cancel = await box(content.getByRole('button', { name: 'Cancel' }));
    const confirm = await box(content.getByRole('button', { name: 'Clear All' }));
    expect(cancel.y).toBe(confirm.y);
    expect(confirm.x - (cancel.x + cancel.width)).toBe(8);
    expect(cb.x + cb.width - 1 - 16).toBe(confirm.x + confirm.width);
    expect(cancel.height).toBe(40);
  });
});

describe('notifications', () => {
  async function withNotification() {
    const opened = await open({ clock: { mode: 'paused', time: berlin('09:00:00') } });
    await clearAll(opened.page);
    await notifications(opened.page).first().waitFor();
    return opened;
  }

  it('draws the description in the body, the title as hover text, at the bottom left', async () => {
    const { page } = await withNotification();
    const notification = notifications(page);
    expect(await notification.count()).toBe(1);
    expect(await notification.textContent()).toBe('All tasks have been removed');
    expect(await notification.getAttribute('title')).toBe('All tasks cleared');
    await notification.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const b = await box(notification);
    expect([b.x, b.width, b.y + b.height]).toEqual([8, 224, 1200 - 8]);
    expect([
      await css(notification, 'background-color'),
      await css(notification, 'color'),
      await css(notification, 'border'),
      await css(notification, 'border-radius'),
      await css(notification, 'padding'),
    ]).toEqual(['rgb(31, 31, 31)', 'rgb(255, 255, 255)', '1px solid rgb(71, 71, 76)', '10px', '16px']);
    const description = notification.getByText('All tasks have been removed');
    expect([await css(description, 'font-size'), await css(description, 'line-height'), await css(description, 'opacity')]).toEqual([
      '14px',
      '20px',
      '0.9',
    ]);
    const area = page.getByRole('region', { name: 'Notifications (F8)' }).locator('ol');
    expect([await css(area, 'z-index'), await css(area, 'position'), await css(area, 'width')]).toEqual([
      '100',
      'fixed',
      '240px',
    ]);
    // The announcement for assistive technology, removed after a second.
    const announced = () => page.evaluate(() => Array.from(document.querySelectorAll('[role="status"]'), (e) => e.textContent));
    await page.clock.runFor(100);
    expect(await announced()).toContain('Notification All tasks have been removed');
    await page.clock.runFor(1_000);
    expect(await announced()).not.toContain('Notification All tasks have been removed');
  });

  it('shows the destructive look when the record asks for it', async () => {
    const { page } = await withNotification();
    const notification = notifications(page);
    await notification.evaluate((el) => el.setAttribute('data-variant', 'destructive'));
    // Colours change with a 150 ms transition.
    await expect
      .poll(async () => [await css(notification, 'background-color'), await css(notification, 'border-color'), await css(notification, 'color')])
      .toEqual(['rgb(202, 33, 33)', 'rgb(202, 33, 33)', 'rgb(255, 255, 255)']);
    await expect.poll(() => css(notification.getByRole('button', { name: 'Close' }), 'color')).toBe('rgb(252, 165, 165)');
  });

  it('replaces the shown notification at once', async () => {
    const { page } = await withNotification();
    await notifications(page).evaluate((el) => el.setAttribute('data-first', ''));
    await clearAll(page);
    await expect.poll(async () => (await notifications(page).count()) === 1 && (await notifications(page).getAttribute('data-first')) === null).toBe(true);
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
  });

  it('closes 5 s after it appeared and lets pointer input through again', async () => {
    const { page } = await withNotification();
    await page.clock.runFor(4_900);
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await page.clock.runFor(200);
    await notifications(page).waitFor({ state: 'detached' });
    const region = page.getByRole('region', { name: 'Notifications (F8)' });
    expect(await css(region, 'pointer-events')).toBe('none');
    // The button under the empty area takes the click.
    await clearAllButton(page).click();
    await dialog(page).waitFor();
  });

  it('pauses while hovered and resumes with the time left', async () => {
    const { page } = await withNotification();
    await page.clock.runFor(1_000);
    await notifications(page).hover();
    await page.clock.runFor(60_000);
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await page.mouse.move(120, 20);
    await page.clock.runFor(3_800);
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await page.clock.runFor(400);
    await notifications(page).waitFor({ state: 'detached' });
  });

  it('pauses while the window is inactive', async () => {
    const { page } = await withNotification();
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.clock.runFor(30_000);
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.clock.runFor(5_200);
    await notifications(page).waitFor({ state: 'detached' });
  });

  async function swipe(page: Page, dx: number) {
    const b = await box(notifications(page));
    const y = b.y + b.height / 2;
    await page.mouse.move(b.x + 40, y);
    await page.mouse.down();
    await page.mouse.move(b.x + 40 + dx, y, { steps: 8 });
    await page.mouse.up();
  }

  it('springs back from a 40 px swipe and closes on a 60 px one', async () => {
    const { page } = await withNotification();
    await swipe(page, 40);
    expect(await notifications(page).getAttribute('data-swipe')).toBe('cancel');
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await swipe(page, 60);
    await notifications(page).waitFor({ state: 'detached' });
  });

  it.each([
    ['the close button', async (page: Page) => {
      await notifications(page).hover();
      const close = notifications(page).getByRole('button', { name: 'Close' });
      await expect.poll(() => css(close, 'opacity')).toBe('1');
      await close.click();
    }],
    ['Escape', (page: Page) => page.keyboard.press('Escape')],
  ])('closes on %s', async (_case, close) => {
    const { page } = await withNotification();
    await close(page);
    await notifications(page).waitFor({ state: 'detached' });
  });

  it('leaves Escape to a dialog open above it, and F8 takes focus into the area', async () => {
    const { page } = await withNotification();
    await clearAllButton(page).click();
    await dialog(page).waitFor();
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    expect(await notifications(page).getAttribute('data-state')).toBe('open');
    await page.keyboard.press('F8');
    expect(
      await page.evaluate(() => document.activeElement?.closest('[role="region"]')?.getAttribute('aria-label')),
    ).toBe('Notifications (F8)');
  });
});

describe('theme', () => {
  it.each([
    ['nothing stored', 'light', undefined, 'light'],
    ['"light"', 'light', 'light', 'light'],
    ['"dark"', 'dark', 'dark', 'light'],
    ['"system" with a dark system', 'dark', 'system', 'dark'],
    ['"system" with a light system', 'light', 'system', 'light'],
    ['an unknown name', '', 'sepia', 'dark'],
  ] as const)('%s gives the class "%s"', async (_case, cls, stored, scheme) => {
    const { page } = await open({
      colorScheme: scheme,
      storage: stored === undefined ? undefined : { 'roriviv-theme': stored },
    });
    await nowText(page).waitFor();
    expect(await page.evaluate(() => document.documentElement.className)).toBe(cls);
    if (stored === 'system') {
      await page.emulateMedia({ colorScheme: scheme === 'dark' ? 'light' : 'dark' });
      expect(await page.evaluate(() => document.documentElement.className)).toBe(cls);
    }
  });

  it.each([
    ['light', 'rgb(31, 31, 31)'],
    ['dark', 'rgb(9, 9, 11)'],
  ])('with "%s" a notification is %s and the dialog description stays #A1A1AA', async (theme, background) => {
    const { page } = await open({ storage: { 'roriviv-theme': theme } });
    await clearAll(page);
    expect(await css(notifications(page), 'background-color')).toBe(background);
    await clearAllButton(page).click();
    const description = dialog(page).getByText('Are you sure', { exact: false });
    expect(await css(description, 'color')).toBe('rgb(161, 161, 170)');
  });

  it('draws a border given only a width in #47474C', async () => {
    const { page } = await open();
    await nowText(page).waitFor();
    const color = await page.evaluate(() => {
      const el = document.createElement('div');
      el.style.borderWidth = '1px';
      document.body.append(el);
      return getComputedStyle(el).borderTopColor;
    });
    expect(color).toBe('rgb(71, 71, 76)');
  });

  it('gives the page 4 px scroll bars', async () => {
    // Playwright hides scroll bars in headless mode unless told otherwise.
    const visible = await launchChromium({ ignoreDefaultArgs: ['--hide-scrollbars'] });
    try {
      const { page } = await newAppPage(visible, { height: 600 });
      await page.goto(new URL('/', server.url).href);
      await nowText(page).waitFor();
      expect(await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight)).toBe(true);
      expect(await page.evaluate(() => window.innerWidth - document.documentElement.clientWidth)).toBe(4);
    } finally {
      await visible.close();
    }
  });
});

describe('routes', () => {
  it('shows the not-found page for another path, reports it, and "Return to Home" reloads the planner', async () => {
    const block = blockJson('t1', 'Stored task', berlin('10:00:00'), berlin('10:30:00'));
    const { page, errors } = await open({
      path: '/tasks/today',
      storage: { scheduledTasks: JSON.stringify([block]) },
      clock: { mode: 'fixed', time: berlin('10:05:00') },
    });
    const code = page.getByRole('heading', { name: '404' });
    await code.waitFor();
    expect(errors).toContain('404 Error: User attempted to access non-existent route: /tasks/today');
    // The store is not created on this route, so nothing was written.
    expect(Object.keys(await storageOf(page))).toEqual(['scheduledTasks']);

    const area = code.locator('../..');
    expect(await css(area, 'background-color')).toBe('rgb(243, 244, 246)');
    expect([await css(code, 'font-size'), await css(code, 'font-weight'), await css(code, 'color')]).toEqual([
      '36px',
      '700',
      'rgb(17, 24, 39)',
    ]);
    const message = page.getByText('Oops! Page not found');
    expect([await css(message, 'font-size'), await css(message, 'color')]).toEqual(['20px', 'rgb(75, 85, 99)']);
    const link = page.getByRole('link', { name: 'Return to Home' });
    expect([await css(link, 'color'), await css(link, 'text-decoration-line'), await css(link, 'font-size')]).toEqual([
      'rgb(29, 78, 216)',
      'underline',
      '16px',
    ]);
    const cb = await box(code.locator('..'));
    expect(Math.abs(cb.x + cb.width / 2 - 122)).toBeLessThanOrEqual(1);
    expect(Math.abs(cb.y + cb.height / 2 - 600)).toBeLessThanOrEqual(1);
    await link.hover();
    await expect.poll(() => css(link, 'color')).toBe('rgb(30, 58, 138)');

    const marker = await page.evaluate(() => ((window as unknown as { marker: number }).marker = 42));
    expect(marker).toBe(42);
    await link.click();
    await page.waitForURL(new URL('/', server.url).href);
    await expect.poll(() => nowText(page).textContent()).toBe('Stored task');
    // A full reload: the old document's globals are gone.
    expect(await page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBeUndefined();
    expect(errors.filter((e) => !e.startsWith('404 Error'))).toEqual([]);
  });
});

describe('date header', () => {
  it.each([
    ['de-DE', 'Europe/Berlin', '2024-12-01T12:00:00+01:00', 'SUN 1 DEC'],
    ['ja-JP', 'Asia/Tokyo', '2024-08-05T08:00:00+09:00', 'MON 5 AUG'],
    ['fr-FR', 'America/New_York', '2026-01-01T00:00:00-05:00', 'THU 1 JAN'],
  ])('under %s (%s) reads in US English', async (locale, timezoneId, iso, text) => {
    const { page } = await open({ locale, timezoneId, clock: { mode: 'fixed', time: new Date(iso) } });
    await expect.poll(() => page.getByText(text, { exact: true }).count()).toBe(1);
  });
});
