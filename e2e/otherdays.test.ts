import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { describeInEachEngine, type Driver } from './support/engine';
import { activateAction } from './support/menu';
import { selectors as $, type SeedTask } from './support/planner';
import { seedAndOpen, startSessionBus, startWebKitSession, type SessionBus, type WebKitSession } from './support/webkit';

// Displaying other days, in Chromium and in the app's own engine. Chromium
// runs on a fixed clock (Tuesday 10 March 2026, 10:10 in Europe/Berlin); the
// app's window on the machine's clock, so dates are read against the page's
// own today.

const A: SeedTask = { id: 'a', content: 'Today’s task' };
const B: SeedTask = { id: 'b', content: 'Tomorrow’s task' };
const C: SeedTask = { id: 'c', content: 'Yesterday’s task' };
const D: SeedTask = { id: 'd', content: 'Plan me' };
const E: SeedTask = { id: 'e', content: 'Plan me too' };
const F: SeedTask = { id: 'f', content: 'And me' };

/** In-page: "YYYY-MM-DD" and the header's "TUE 10 MAR" of the day `offset` days from the page's today. */
function dayInPage(offset: number): { iso: string; header: string } {
  const now = new Date();
  const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
  const pad = (n: number) => String(n).padStart(2, '0');
  const [weekday, month, day] = d.toDateString().toUpperCase().split(' ');
  return { iso: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`, header: `${weekday} ${Number(day)} ${month}` };
}

/** In-page: minutes from now to `hh`:`mm` local time on the day `offset` days from today. */
function minutesTo(offset: number, hh: number, mm: number): number {
  const now = new Date();
  return Math.round((new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset, hh, mm).getTime() - now.getTime()) / 60_000);
}

/** The card of a block carried off the schedule. */
const CARRIED = '[data-testid="carried-block"]';

/** In-page: whether the day button is armed, how long its bar takes to fill, and how full it is (0 to 1). */
function readHold(selector: string): { armed: boolean; duration: string | null; fill: number | null } {
  const button = document.querySelector(selector)!;
  const bar = button.querySelector('span');
  const style = bar && getComputedStyle(bar);
  return { armed: button.hasAttribute('data-armed'), duration: style?.animationDuration ?? null, fill: style ? new DOMMatrix(style.transform).a : null };
}

/** In-page: keeps in `window.__holdLog` when the day button is armed and when the displayed day changes, with the page's clock. */
function logHold(button: string, heading: string): void {
  const log: [string, number][] = [];
  (window as unknown as { __holdLog: typeof log }).__holdLog = log;
  const target = document.querySelector(button)!;
  new MutationObserver(() => {
    if (target.hasAttribute('data-armed')) log.push(['armed', performance.now()]);
  }).observe(target, { attributes: true, attributeFilter: ['data-armed'] });
  new MutationObserver(() => log.push(['day', performance.now()])).observe(document.querySelector(heading)!, { childList: true, characterData: true, subtree: true });
}

/** In-page: what the date header shows. */
function readHeader(card: string) {
  const header = document.querySelector(card)!;
  return {
    date: header.querySelector('h1')!.textContent,
    relative: header.querySelector('span')?.textContent ?? null,
    today: Array.from(header.querySelectorAll('button')).some((b) => b.textContent === 'Today'),
  };
}

describeInEachEngine(
  (app: Driver) => {
    const header = () => app.run(readHeader, $.dateHeader);
    const day = (offset: number) => app.run(dayInPage, offset);
    const shownOn = async (offset: number, relative: string | null) => ({ date: (await day(offset)).header, relative, today: relative !== null });
    const press = (name: 'Previous day' | 'Next day') => app.click($.dayButton(name));

    /** Tasks A, B, C with a block each: A today at 11:00, B tomorrow at 09:00, C yesterday at 09:00. */
    async function seedThreeDays() {
      await app.seed([A, B, C]);
      const [tomorrow, yesterday] = [await app.run(minutesTo, 1, 9, 0), await app.run(minutesTo, -1, 9, 0)];
      await app.seed(
        [A, B, C],
        [
          { task: A, start: '11:00', end: '11:30' },
          { task: B, start: tomorrow, end: tomorrow + 30 },
          { task: C, start: yesterday, end: yesterday + 30 },
        ],
      );
    }
    const blocks = async () => ({ a: await app.count($.blocksOf('a')), b: await app.count($.blocksOf('b')), c: await app.count($.blocksOf('c')) });

    /** Moves a list row so that its top lies on the slot's top, in small steps, and releases. */
    async function dropRowOnSlot(id: string, hhmm: string) {
      await app.run((s: string) => window.scrollTo(0, document.querySelector(s)!.getBoundingClientRect().top + window.scrollY - 20), $.row(id));
      const row = await app.box($.row(id));
      const slot = await app.box($.slot(hhmm));
      const grip = await app.box($.rowContent(id));
      await app.dragBy({ x: grip.x + 20, y: grip.y + grip.height / 2 }, { dx: 0, dy: slot.y - row.y }, { steps: 30 });
    }

    describe('the date header', () => {
      it('"Next day", "Previous day" and "Today" display that day’s blocks; the present-time line and the NOW card stay with today', async () => {
        await seedThreeDays();
        expect(await header()).toEqual(await shownOn(0, null));
        expect(await blocks()).toEqual({ a: 1, b: 0, c: 0 });
        const lineToday = await app.count($.presentLine);
        const nowToday = await app.count($.nowText);

        await press('Next day');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        expect(await blocks()).toEqual({ a: 0, b: 1, c: 0 });
        expect(await app.count($.presentLine)).toBe(0);
        expect(await app.count($.nowText)).toBe(nowToday);

        await press('Previous day');
        await press('Previous day');
        await expect.poll(header).toEqual(await shownOn(-1, 'Yesterday'));
        expect(await blocks()).toEqual({ a: 0, b: 0, c: 1 });

        await app.click($.button, 'Today');
        await expect.poll(header).toEqual(await shownOn(0, null));
        expect(await blocks()).toEqual({ a: 1, b: 0, c: 0 });
        expect(await app.count($.presentLine)).toBe(lineToday);
        expect(await app.consoleErrors()).toEqual([]);
      });

      it('Alt+Right, Alt+Left and Alt+Home step the day outside text fields, and leave a text field its keys', async () => {
        await app.seed([A]);
        await app.press('Alt+ArrowRight');
        await app.press('Alt+ArrowRight');
        await expect.poll(header).toEqual(await shownOn(2, 'In 2 days'));
        await app.press('Alt+ArrowLeft');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        await app.press('Alt+Home');
        await expect.poll(header).toEqual(await shownOn(0, null));

        await app.click($.button, 'Add task');
        await app.focus($.newTaskField);
        await app.type('draft');
        await app.press('Alt+ArrowRight');
        await app.press('Alt+ArrowLeft');
        expect(await header()).toEqual(await shownOn(0, null));
        expect(await app.run((s: string) => document.activeElement === document.querySelector(s), $.newTaskField)).toBe(true);
      });

      it('a reload displays today again', async () => {
        await app.seed([A]);
        await press('Next day');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        await app.reload();
        expect(await header()).toEqual(await shownOn(0, null));
      });
    });

    describe('a drop on another day', () => {
      it('a row dropped on 9:15 of tomorrow stores tomorrow’s 09:15 to 09:45 and shows there only; undo and redo display tomorrow', async () => {
        await app.seed([A, D]);
        await press('Next day');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        await dropRowOnSlot('d', '9:15');
        const tomorrow = (await day(1)).iso;
        await expect.poll(() => app.storedBlocks()).toEqual([
          expect.objectContaining({ taskId: 'd', start: `${tomorrow} 09:15:00.000`, end: `${tomorrow} 09:45:00.000` }),
        ]);
        const [stored] = await app.storedBlocks();
        expect(await app.placeInGrid($.block(stored.instanceId))).toEqual({ top: 75, height: 30 });
        await app.press('Alt+Home');
        await expect.poll(() => app.count($.block(stored.instanceId))).toBe(0);

        // Undo and redo bring the change on tomorrow into view.
        await app.press('Control+z');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        expect(await app.storedBlocks()).toEqual([]);
        await app.press('Alt+Home');
        await app.press('Control+Shift+z');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        await expect.poll(() => app.count($.block(stored.instanceId))).toBe(1);
        expect(await app.storedBlocks()).toEqual([stored]);
      });
    });

    describe('a drag that moves on to another day', () => {
      const atTop = () => app.run(() => window.scrollTo(0, 0));
      /** Where the drop preview stands on the grid. */
      const previewPlace = () => app.placeInGrid($.dropPreview);

      it('a row held over "Next day" springs to tomorrow and drops on tomorrow’s 10:00', async () => {
        await app.seed([A, D]);
        await atTop();
        const row = await app.box($.row('d'));
        const grip = await app.box($.rowContent('d'));
        const next = await app.centre($.dayButton('Next day'));
        const from = { x: grip.x + 20, y: grip.y + grip.height / 2 };
        await app.moveTo(from);
        await app.down();
        const beside = { x: next.x - 60, y: next.y };
        await app.moveTo(beside, 20);
        // Held over the button for 900 ms, between its first step (600 ms) and
        // its second (1,200 ms), then off it: the day springs over once, and
        // nothing is dropped while it does.
        await app.visit(next, 900, beside);
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        expect(await app.count($.dropPreview)).toBe(0);
        // The row's top onto the 10:00 slot, on the schedule now of tomorrow
        // (which the header's second line has moved down a little).
        const slot = await app.box($.slot('10:00'));
        await app.moveTo({ x: from.x, y: from.y + slot.y - row.y }, 20);
        expect(await previewPlace()).toEqual({ top: 120, height: 30 });
        await app.up();
        const tomorrow = (await day(1)).iso;
        await expect.poll(() => app.storedBlocks()).toEqual([
          expect.objectContaining({ taskId: 'd', start: `${tomorrow} 10:00:00.000`, end: `${tomorrow} 10:30:00.000` }),
        ]);
        expect(await header()).toEqual(await shownOn(1, 'Tomorrow'));
        expect(await app.count($.blocksOf('d'))).toBe(1);
        expect(await app.consoleErrors()).toEqual([]);
      });

      it('a block held over "Previous day" moves to yesterday at its time with its length; a release on the button drops nothing', async () => {
        await app.seed([A], [{ task: A, start: '11:00', end: '11:45' }]);
        await atTop();
        const [before] = await app.storedBlocks();
        const from = await app.centre($.blocksOf('a'));
        const blockTop = (await app.box($.blocksOf('a'))).y;
        const previous = await app.centre($.dayButton('Previous day'));

        // Let go over the button at once: the block stays where it was, and so does the day.
        await app.moveTo(from);
        await app.down();
        await app.moveTo({ x: from.x, y: from.y - 40 }, 10);
        await app.visit(previous, 0, 'release');
        expect(await app.storedBlocks()).toEqual([before]);
        expect(await header()).toEqual(await shownOn(0, null));

        await app.moveTo(from);
        await app.down();
        const beside = { x: previous.x + 60, y: previous.y };
        await app.moveTo(beside, 20);
        await app.visit(previous, 900, beside);
        await expect.poll(header).toEqual(await shownOn(-1, 'Yesterday'));
        // The block's top onto yesterday's 11:00, where the header's second line has moved it.
        const slot = await app.box($.slot('11:00'));
        await app.moveTo({ x: from.x, y: from.y + slot.y - blockTop }, 20);
        expect(await previewPlace()).toEqual({ top: 180, height: 45 });
        await app.up();
        const yesterday = (await day(-1)).iso;
        await expect.poll(() => app.storedBlocks()).toEqual([
          { ...before, start: `${yesterday} 11:00:00.000`, end: `${yesterday} 11:45:00.000` },
        ]);
        expect(await app.count($.blocksOf('a'))).toBe(1);
        // Undo brings it back to today, and shows today.
        await app.press('Control+z');
        await expect.poll(header).toEqual(await shownOn(0, null));
        expect(await app.storedBlocks()).toEqual([before]);
      });

      it('a block held over "Next day" arms it with a bar that fills, is carried under the pointer, and the days step no faster than once a second after the first', async () => {
        await app.seed([A], [{ task: A, start: '11:00', end: '11:45' }]);
        await atTop();
        const from = await app.centre($.blocksOf('a'));
        const next = await app.centre($.dayButton('Next day'));
        const nextButton = $.dayButton('Next day');
        // Over the header, left of the button: no place to drop anything.
        const beside = { x: next.x - 60, y: next.y };
        await app.moveTo(from);
        await app.down();
        await app.moveTo(beside, 20);
        // The block is hidden on the schedule; its card follows the pointer.
        const carried = await app.box(CARRIED);
        expect([beside.x >= carried.x && beside.x <= carried.x + carried.width, beside.y >= carried.y && beside.y <= carried.y + carried.height]).toEqual([true, true]);
        expect(await app.count($.dropPreview)).toBe(0);

        await app.moveTo(next, 3);
        const first = await app.run(readHold, nextButton);
        await new Promise((r) => setTimeout(r, 150));
        const later = await app.run(readHold, nextButton);
        expect([first.armed, first.duration]).toEqual([true, '0.6s']);
        // The bar fills while the item is held there.
        expect(later.fill).toBeGreaterThan(first.fill!);
        expect(later.fill).toBeLessThanOrEqual(1);
        await app.moveTo(beside, 3);
        expect(await app.run(readHold, nextButton)).toEqual({ armed: false, duration: null, fill: null });

        // Held there for 2.9 s: a step at 0.6 s, and each next one at least a second after the one before.
        await app.run(logHold, nextButton, $.dateHeading);
        await app.visit(next, 2900, beside);
        const log = await app.run(() => (window as unknown as { __holdLog: [string, number][] }).__holdLog);
        const armedAt = log.find(([what]) => what === 'armed')![1];
        const steps = log.filter(([what]) => what === 'day').map(([, t]) => t);
        expect(steps.length).toBeGreaterThanOrEqual(2);
        expect(steps[0] - armedAt).toBeGreaterThanOrEqual(600 - 20);
        for (let i = 1; i < steps.length; i++) expect(steps[i] - steps[i - 1]).toBeGreaterThanOrEqual(1000 - 20);
        await app.press('Escape');
        await app.up();
        expect(await app.count(CARRIED)).toBe(0);
      });

      it('during a pointer drag Alt+Right shows tomorrow and Alt+Home today, and the row drops on today where the pointer is', async () => {
        await app.seed([A, D]);
        await atTop();
        const row = await app.box($.row('d'));
        const grip = await app.box($.rowContent('d'));
        const slot = await app.box($.slot('10:00'));
        await app.dragBy({ x: grip.x + 20, y: grip.y + grip.height / 2 }, { dx: 0, dy: slot.y - row.y }, { steps: 30, hold: true });
        await app.press('Alt+ArrowRight');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        await app.press('Alt+Home');
        await expect.poll(header).toEqual(await shownOn(0, null));
        // The preview is placed again once today's schedule is laid out, a frame after the heading.
        await expect.poll(previewPlace).toEqual({ top: 120, height: 30 });
        await app.up();
        const today = (await day(0)).iso;
        await expect.poll(() => app.storedBlocks()).toEqual([expect.objectContaining({ taskId: 'd', start: `${today} 10:00:00.000` })]);
      });

      it('a row dragged with the keyboard and moved a day with Alt+Right drops at the same time of day, tomorrow', async () => {
        await app.seed([A, D]);
        const focusedTask = () => app.run(() => (document.activeElement as HTMLElement | null)?.dataset?.taskId ?? null);
        for (let i = 0; i < 10 && (await focusedTask()) !== 'd'; i++) await app.press('Tab');
        expect(await focusedTask()).toBe('d');
        await app.press('Space');
        // D is the last row: the first press takes it to 08:00, each next one a quarter hour on, to 10:00.
        for (let i = 0; i < 1 + 8; i++) await app.press('ArrowDown');
        await app.waitFor(() => app.scrollSettled(), 'the page to stop scrolling');
        const today = await previewPlace();
        await app.press('Alt+ArrowRight');
        await expect.poll(header).toEqual(await shownOn(1, 'Tomorrow'));
        // The drag's live region names the day (the notifications have one of their own).
        const spoken = await app.run(() => Array.from(document.querySelectorAll('[role="status"]'), (e) => e.textContent));
        expect(spoken).toContainEqual(expect.stringMatching(/^Showing [A-Z][a-z]+day \d+ [A-Z][a-z]+\.$/));
        // Still dragged, over the same time of the new day.
        expect(await previewPlace()).toEqual(today);
        await app.press('Space');
        const tomorrow = (await day(1)).iso;
        const minutes = 8 * 60 + today.top;
        const hhmm = `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
        await expect.poll(() => app.storedBlocks()).toEqual([expect.objectContaining({ taskId: 'd', start: `${tomorrow} ${hhmm}:00.000` })]);
        expect(await header()).toEqual(await shownOn(1, 'Tomorrow'));
      });
    });
  },
  { now: new Date('2026-03-10T10:10:00+01:00') },
);

describeInEachEngine(
  (app: Driver) => {
    it('planned in the evening on tomorrow, three tasks are on today’s schedule the next morning', async () => {
      await app.seed([D, E, F]);
      await app.press('Alt+ArrowRight');
      await expect.poll(() => app.run((s: string) => document.querySelector(s)!.textContent, $.dateHeading)).toBe('WED 11 MAR');
      const place = async (id: string, hhmm: string) => {
        await app.run((s: string) => window.scrollTo(0, document.querySelector(s)!.getBoundingClientRect().top + window.scrollY - 20), $.row(id));
        const row = await app.box($.row(id));
        const slot = await app.box($.slot(hhmm));
        const grip = await app.box($.rowContent(id));
        await app.dragBy({ x: grip.x + 20, y: grip.y + grip.height / 2 }, { dx: 0, dy: slot.y - row.y }, { steps: 30 });
        await expect.poll(async () => (await app.storedBlocks()).some((b) => b.taskId === id)).toBe(true);
      };
      await place('d', '9:00');
      await place('e', '10:00');
      await place('f', '11:00');
      const planned = (await app.storedBlocks()).map((b) => [b.taskId, b.start]);
      expect(planned).toEqual([
        ['d', '2026-03-11 09:00:00.000'],
        ['e', '2026-03-11 10:00:00.000'],
        ['f', '2026-03-11 11:00:00.000'],
      ]);
      // Quit and start the next morning: the page opens on the new today.
      await app.setClock(new Date('2026-03-11T07:45:00+01:00'));
      await app.reload();
      expect(await app.run((s: string) => document.querySelector(s)!.textContent, $.dateHeading)).toBe('WED 11 MAR');
      for (const id of ['d', 'e', 'f']) expect(await app.count($.blocksOf(id))).toBe(1);
      expect((await app.storedBlocks()).map((b) => [b.taskId, b.start])).toEqual(planned);
    });
  },
  { now: new Date('2026-03-10T21:30:00+01:00') },
  ['chromium'],
);

// The app's own window only: the header bar's menu is the host's.
describe('webkit', () => {
  let bus: SessionBus | undefined;
  let session: WebKitSession | undefined;
  beforeAll(async () => {
    bus = await startSessionBus();
    session = await startWebKitSession({ bus });
  }, 120_000);
  afterAll(async () => {
    await session?.stop();
    await bus?.stop();
  });

  it('the menu item "Go to Today" displays today', async () => {
    const driver = session!.driver;
    const header = () => driver.executeScript(`return (${readHeader.toString()})(arguments[0])`, $.dateHeader);
    await seedAndOpen(driver, [A]);
    await driver.executeScript('document.querySelector(arguments[0]).click()', $.dayButton('Next day'));
    const today = (await driver.executeScript(`return (${dayInPage.toString()})(0)`)) as { header: string };
    await driver.wait(async () => ((await header()) as { today: boolean }).today, 5_000);
    // What the menu item does, as desktop menus reach it: the application's action, over the session bus.
    await activateAction(bus!, 'go-to-today');
    await expect.poll(header).toEqual({ date: today.header, relative: null, today: false });
  });
});
