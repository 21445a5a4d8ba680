import { describe, expect, it } from 'vitest';
import { By, Key, Origin } from 'selenium-webdriver';
import { seedAndOpen, webKitSessionPerFile } from './support/webkit';
import { readFocusLook, type FocusLook } from './support/focus';
import { rowSelector, type SeedBlock, type SeedTask } from './support/planner';

// The same focus looks in the app's own engine, whose own focus outline is
// the one the theme must never show.

const webkit = webKitSessionPerFile();

const { js } = webkit;
const look = () => js<FocusLook | null>(`return (${readFocusLook.toString()})()`);
const press = (key: string) => webkit.driver.actions().sendKeys(key).perform();

const seed = (tasks: SeedTask[], blocks: SeedBlock[] = []) => seedAndOpen(webkit.driver, tasks, blocks);

/** A real click through the engine's input, at the element's centre. */
async function click(selector: string) {
  const r = await js<{ x: number; y: number }>(
    'const e = document.querySelector(arguments[0]); e.scrollIntoView({ block: "center" }); const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }',
    selector,
  );
  await webkit.driver.actions({ async: true }).move({ x: Math.round(r.x), y: Math.round(r.y), origin: Origin.VIEWPORT }).click().perform();
}

const openDialogs = () => webkit.driver.findElements(By.css('dialog[open]')).then((e) => e.length);

const A = { id: 'a', content: 'A' };
const B = { id: 'b', content: 'B', completed: true };

describe('focus in WebKit', () => {
  it('every control reached with Tab shows the theme ring and no outline', async () => {
    await seed([A, B], [{ task: A, start: '09:00', end: '10:00' }]);
    const looks: FocusLook[] = [];
    for (let i = 0; i < 16; i++) {
      await press(Key.TAB);
      const l = await look();
      if (l) looks.push(l);
    }
    expect(looks.filter((l) => l.outline || !l.ring)).toEqual([]);
    expect(looks.map((l) => l.name)).toEqual(
      expect.arrayContaining(['Clear All Tasks', 'A', 'Mark as done', 'Mark as not done', 'Delete task', 'Add task', 'A, 9 - 10AM', 'Remove from schedule']),
    );
  });

  it('a click on the completion circle leaves it without ring or outline', async () => {
    await seed([A]);
    await click(`${rowSelector('a')} button`);
    const l = await look();
    // WebKit may leave a clicked button unfocused; if it has the focus, it shows nothing.
    if (l) expect(l).toEqual({ name: 'Mark as not done', outline: false, ring: false });
  });

  it('"Clear All Tasks" gets the focus back without ring or outline when its dialog is closed with the mouse', async () => {
    await seed([A]);
    await click('[aria-haspopup="dialog"]');
    await webkit.driver.wait(async () => (await openDialogs()) === 1, 5000);
    await click('dialog[open] button');
    await webkit.driver.wait(async () => (await openDialogs()) === 0, 5000);
    expect(await look()).toEqual({ name: 'Clear All Tasks', outline: false, ring: false });
  });

  it('"Clear All Tasks" shows the ring when its dialog is closed with Escape', async () => {
    await seed([A]);
    await js('document.querySelector(\'[aria-haspopup="dialog"]\').focus()');
    await press(Key.ENTER);
    await webkit.driver.wait(async () => (await openDialogs()) === 1, 5000);
    await press(Key.ESCAPE);
    await webkit.driver.wait(async () => (await openDialogs()) === 0, 5000);
    expect(await look()).toEqual({ name: 'Clear All Tasks', outline: false, ring: true });
  });
});
