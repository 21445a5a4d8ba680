import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium, newAppPage } from './support/chromium';
import { startPageServer, type PageServer } from './support/server';
import { readFocusLook } from './support/focus';
import { TEST_NOW, TEST_ZONE, box, rowSelector, seed } from './support/planner';

// One focus look in Chromium: the theme's ring for keyboard focus, nothing
// for focus that follows a click, never the engine's outline.

let server: PageServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;

const A = { id: 'a', content: 'A' };
const B = { id: 'b', content: 'B', completed: true };

beforeAll(async () => {
  server = await startPageServer();
  browser = await launchChromium();
  ({ context, page } = await newAppPage(browser, { height: 1400, timezoneId: TEST_ZONE }));
  await page.clock.setFixedTime(TEST_NOW);
  await page.goto(server.url);
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await server?.stop();
});

const look = () => page.evaluate(readFocusLook);

describe('focus', () => {
  it('every control reached with Tab shows the theme ring and no outline', async () => {
    await seed(page, [A, B], [{ task: A, start: '09:00', end: '10:00' }]);
    const looks = [];
    for (let i = 0; i < 16; i++) {
      await page.keyboard.press('Tab');
      const l = await look();
      if (l) looks.push(l);
    }
    expect(looks.filter((l) => l.outline || !l.ring)).toEqual([]);
    expect(looks.map((l) => l.name)).toEqual(
      expect.arrayContaining(['Clear All Tasks', 'A', 'Mark as done', 'Mark as not done', 'Delete task', 'Add task', 'A, 9 - 10AM', 'Remove from schedule']),
    );
  });

  it('a click on the completion circle leaves it without ring or outline', async () => {
    await seed(page, [A]);
    await page.locator(`${rowSelector('a')} button`).first().click();
    expect(await look()).toEqual({ name: 'Mark as not done', outline: false, ring: false });
  });

  it('"Clear All Tasks" gets the focus back without ring or outline when its dialog is closed with the mouse', async () => {
    await seed(page, [A]);
    await page.getByRole('button', { name: 'Clear All Tasks' }).click();
    const cancel = await box(page, 'dialog button:has-text("Cancel")');
    await page.mouse.click(cancel.x + cancel.width / 2, cancel.y + cancel.height / 2);
    await expect.poll(() => page.locator('dialog[open]').count()).toBe(0);
    expect(await look()).toEqual({ name: 'Clear All Tasks', outline: false, ring: false });
  });

  it('"Clear All Tasks" shows the ring when its dialog is closed with Escape', async () => {
    await seed(page, [A]);
    await page.getByRole('button', { name: 'Clear All Tasks' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('dialog[open]').count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('dialog[open]').count()).toBe(0);
    expect(await look()).toEqual({ name: 'Clear All Tasks', outline: false, ring: true });
  });
});
