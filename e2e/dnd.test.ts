import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ENGINES, describeInEachEngine, type Driver, type EngineName } from './support/engine';
import { MANY_TASKS, QUARTER_HOURS, selectors as $, type PagePlace, type SeedTask } from './support/planner';

// Drags driven like a person, in Chromium and in the app's own engine: press,
// move in small steps, release. Chromium runs on a fixed day; the app's window
// on the machine's clock and zone, so stored times are read against the
// page's own today.

const A: SeedTask = { id: 'a', content: 'A' };
const B: SeedTask = { id: 'b', content: 'B' };
const C: SeedTask = { id: 'c', content: 'C' };
const D: SeedTask = { id: 'd', content: 'D' };

/** "HH:MM" of a number of minutes after midnight. */
const clock = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

/** The rows of a table that run in `engine`: those that name no engines, and those that name it. */
const rowsFor = <R extends { engines?: readonly EngineName[] }>(engine: EngineName, rows: R[]) =>
  rows.filter((r) => (r.engines ?? ENGINES).includes(engine));

const isDragEnd = (line: string) => line.startsWith('Drag end event:');

describeInEachEngine(
  (app: Driver) => {
    /** Centre of the row's text, a grab point away from its buttons. */
    async function rowGrip(id: string) {
      const b = await app.box($.rowContent(id));
      return { x: b.x + 20, y: b.y + b.height / 2 };
    }

    /**
     * Scrolls the element near the window's top, so that a drag down from it
     * reaches the evening in a window shorter than the page (the app's own
     * window is fitted to the screen); a page that fits its window stays put.
     */
    const bringToTop = (selector: string) =>
      app.run((s: string) => window.scrollTo(0, document.querySelector(s)!.getBoundingClientRect().top + window.scrollY - 20), selector);

    /** Moves a list row so that its top edge lies on the slot's top edge, and releases unless told to hold. */
    async function dropRowOnSlot(id: string, hhmm: string, opts: { hold?: boolean } = {}) {
      await bringToTop($.row(id));
      const row = await app.box($.row(id));
      const slot = await app.box($.slot(hhmm));
      return app.dragBy(await rowGrip(id), { dx: 0, dy: slot.y - row.y }, { steps: 30, ...opts });
    }

    /** The text an element shows; WebKit adds line breaks around its blocks' text that Chromium leaves out. */
    const shownText = (selector: string) => app.run((s: string) => (document.querySelector(s) as HTMLElement).innerText.trim(), selector);
    const style = (selector: string, property: 'opacity' | 'transform' | 'visibility') =>
      app.run((s: string, p: string) => getComputedStyle(document.querySelector(s)!).getPropertyValue(p), selector, property);
    const storedCompleted = () => app.run(() => (JSON.parse(localStorage.getItem('brainDumpTasks')!)[0].completed ?? false) as boolean);
    const dragEnds = async () => (await app.consoleLines()).filter(isDragEnd);

    describe('a list row dropped on the schedule', () => {
      it('on 9:15 stores a 09:15-09:45 block on today and shows it there', async () => {
        await app.seed([A, B]);
        await dropRowOnSlot('a', '9:15');
        const day = await app.today();
        expect(await app.storedBlocks()).toEqual([
          expect.objectContaining({ taskId: 'a', start: `${day} 09:15:00.000`, end: `${day} 09:45:00.000` }),
        ]);
        const [stored] = await app.storedBlocks();
        expect(await app.placeInGrid($.block(stored.instanceId))).toEqual({ top: 75, height: 30 });
        expect(await shownText($.block(stored.instanceId))).toContain('A');
        expect(await app.storedTaskOrder()).toEqual(['A', 'B']);
      });

      it.each(['19:45', '20:00'])('on %s stores 19:30-20:00', async (hhmm) => {
        await app.seed([A]);
        await dropRowOnSlot('a', hhmm);
        const day = await app.today();
        expect((await app.storedBlocks()).map((b) => [b.start, b.end])).toEqual([[`${day} 19:30:00.000`, `${day} 20:00:00.000`]]);
      });

      it.each([
        ['10:15', { top: 135, height: 30 }],
        ['19:45', { top: 690, height: 30 }],
      ])('shows the preview over %s while held', async (hhmm, place) => {
        await app.seed([A]);
        await dropRowOnSlot('a', hhmm, { hold: true });
        expect(await app.placeInGrid($.dropPreview)).toEqual(place);
        expect(await shownText($.dropPreview)).toBe('A');
        // Over the schedule every row stands at its own place, the dragged one at half opacity.
        expect([await style($.row('a'), 'transform'), await style($.row('a'), 'opacity')]).toEqual(['none', '0.5']);
        await app.up();
      });
    });

    describe('a tall row dropped on the schedule', () => {
      /** Eight lines: the row is eight times as tall as one. */
      const TALL: SeedTask = { id: 't', content: Array.from({ length: 8 }, (_, i) => `Line ${i + 1}`).join('\n') };
      const EDGE_BAND = 48;

      it.each(['15:00', '19:30'])('grabbed by its last line, lands at %s with the pointer over that quarter hour', async (hhmm) => {
        await app.seed([TALL, A]);
        const row = await app.box($.row('t'));
        expect(row.height).toBeGreaterThanOrEqual(8 * 16);
        // The row's last line near the window's top, so that the evening is in the window too.
        await app.run((y: number) => window.scrollBy(0, y), row.y + row.height - 60);
        await app.waitFor(() => app.scrollSettled(), 'the page to stop scrolling');
        const held = await app.box($.row('t'));
        const grip = { x: held.x + 30, y: held.y + held.height - 6 };
        const slot = await app.box($.slot(hhmm));
        const to = { x: grip.x, y: slot.y + slot.height / 2 };
        // Out of the band along the window's bottom edge, where the page would scroll under the pointer.
        expect(to.y).toBeLessThan((await app.run(() => innerHeight)) - EDGE_BAND);
        await app.dragBy(grip, { dx: 0, dy: to.y - grip.y }, { steps: 30, hold: true });
        // The preview stands where the pointer is, and so does the drop.
        expect(await app.placeInGrid($.dropPreview)).toEqual({ top: (await app.placeInGrid($.slot(hhmm))).top, height: 30 });
        await app.up();
        const [h, m] = hhmm.split(':').map(Number);
        await expect.poll(async () => (await app.storedBlocks()).map((b) => b.start)).toEqual([`${await app.today()} ${clock(h * 60 + m)}:00.000`]);
      });
    });

    describe('pressing on the completion circle', () => {
      it.each([
        [10, true, false],
        [11, false, true],
      ])('and moving %i px: toggles %s, drags %s', async (distance, toggles, drags) => {
        await app.seed([A, B]);
        await app.dragBy(await app.centre($.completionCircle('a')), { dx: 0, dy: distance }, { steps: 10, hold: true });
        const draggedOpacity = await style($.row('a'), 'opacity');
        await app.up();
        // What the release did, once it has done it: the task is marked done, or the drag has ended.
        if (toggles) await expect.poll(storedCompleted).toBe(true);
        else await expect.poll(dragEnds).toHaveLength(1);
        expect(await storedCompleted()).toBe(toggles);
        expect(draggedOpacity === '0.5').toBe(drags);
        expect((await dragEnds()).length > 0).toBe(drags);
      });
    });

    describe('a double click on a row', () => {
      it('opens the editor and drags nothing', async () => {
        await app.seed([A, B]);
        await app.doubleClickAt(await app.centre($.rowContent('a')));
        expect(await app.run(() => document.activeElement?.getAttribute('aria-label'))).toBe('Edit task');
        await app.type(' more');
        await app.press('Enter');
        expect(await app.storedTaskOrder()).toEqual(['A more', 'B']);
        expect(await dragEnds()).toEqual([]);
      });
    });

    describe('reordering the list', () => {
      it.each([
        ['a', 'c', ['B', 'C', 'A', 'D'], { b: -24, c: -24, d: 0 }],
        ['d', 'b', ['A', 'D', 'B', 'C'], { a: 0, b: 24, c: 24 }],
      ])('%s dropped on %s', async (dragged, onto, order, shifts) => {
        await app.seed([A, B, C, D]);
        const from = await app.box($.row(dragged));
        const to = await app.box($.row(onto));
        await app.dragBy(await rowGrip(dragged), { dx: 0, dy: to.y - from.y }, { steps: 20, hold: true });
        const moved: Record<string, number> = {};
        for (const id of Object.keys(shifts)) {
          moved[id] = await app.run((s: string) => new DOMMatrix(getComputedStyle(document.querySelector(s)!).transform).m42, $.row(id));
        }
        expect(moved).toEqual(shifts);
        await app.up();
        expect(await app.storedTaskOrder()).toEqual(order);
        expect(await app.run((s: string) => Array.from(document.querySelectorAll<HTMLElement>(s), (e) => e.innerText.trim()), $.rows)).toEqual(order);
      });
    });

    describe('a time block', () => {
      it('of 60 minutes moved to 19:30 ends at 20:00', async () => {
        await app.seed([A], [{ task: A, start: '09:00', end: '10:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        await bringToTop($.block(instanceId));
        const card = await app.box($.block(instanceId));
        const slot = await app.box($.slot('19:30'));
        await app.dragBy({ x: card.x + 40, y: card.y + 20 }, { dx: 0, dy: slot.y - card.y }, { steps: 40, hold: true });
        // The card itself is hidden; the preview shows where it lands.
        expect(await style($.block(instanceId), 'visibility')).toBe('hidden');
        expect(await app.placeInGrid($.dropPreview)).toEqual({ top: 660, height: 60 });
        await app.up();
        const day = await app.today();
        expect((await app.storedBlocks()).map((b) => [b.instanceId, b.start, b.end])).toEqual([
          [instanceId, `${day} 19:00:00.000`, `${day} 20:00:00.000`],
        ]);
        expect(await app.placeInGrid($.block(instanceId))).toEqual({ top: 660, height: 60 });
      });

      // WebDriver sends whole pixels only: half a pixel is Chromium's alone.
      it.each(
        rowsFor(app.engine, [
          { offset: 37, end: '09:30', height: 30 },
          { offset: 37.5, end: '09:45', height: 45, engines: ['chromium'] },
          { offset: 38, end: '09:45', height: 45 },
        ]),
      )('resized with the pointer $offset px below its top ends at $end', async ({ offset, end, height }) => {
        await app.seed([A], [{ task: A, start: '09:00', end: '10:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        const card = await app.box($.block(instanceId));
        const handle = await app.box($.resizeHandle(instanceId));
        // A card on a whole pixel, so that the pointer lands exactly `offset` below its top.
        expect(Number.isInteger(card.y)).toBe(true);
        await app.moveTo({ x: handle.x + 50, y: handle.y + 5 });
        await app.down();
        await app.moveTo({ x: handle.x + 50, y: card.y + offset }, 10);
        expect(await app.run((s: string) => document.querySelector(s)!.getBoundingClientRect().height, $.block(instanceId))).toBe(height);
        await app.up();
        expect((await app.storedBlocks()).map((b) => b.end)).toEqual([`${await app.today()} ${end}:00.000`]);
        expect(await dragEnds()).toEqual([]);
      });
    });

    describe('keyboard and cancelling', () => {
      it.each(['9:15', '10:00'])('drags a row to %s with the keyboard alone: past the row below, then one quarter hour a press', async (hhmm) => {
        await app.seed([A, B]);
        const focusedTask = () => app.run(() => (document.activeElement as HTMLElement | null)?.dataset?.taskId ?? null);
        for (let i = 0; i < 10 && (await focusedTask()) !== 'a'; i++) await app.press('Tab');
        expect(await focusedTask()).toBe('a');
        await app.press('Space');
        // B's place, then 08:00 and each quarter hour on.
        for (let i = 0; i < 1 + QUARTER_HOURS.indexOf(hhmm) + 1; i++) await app.press('ArrowDown');
        // The last presses start a smooth scroll; the preview is read where the drop will land, once it has stopped.
        await app.waitFor(() => app.scrollSettled(), 'the page to stop scrolling');
        expect(await app.placeInGrid($.dropPreview)).toEqual(await app.placeInGrid($.slot(hhmm)).then((s) => ({ top: s.top, height: 30 })));
        await app.press('Space');
        expect((await app.storedBlocks()).map((b) => [b.taskId, b.start])).toEqual([['a', `${await app.today()} ${clock(8 * 60 + QUARTER_HOURS.indexOf(hhmm) * 15)}:00.000`]]);
        // The row keeps the focus.
        expect(await focusedTask()).toBe('a');
      });

      it('reaches every quarter hour with a block from the keyboard: a press a quarter hour, Page Up and Page Down an hour', async () => {
        await app.seed([A], [{ task: A, start: '09:00', end: '10:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        await app.focus($.blockDragArea(instanceId));
        await app.press('Space');
        const previewAt = async () => clock(8 * 60 + (await app.placeInGrid($.dropPreview)).top);
        const reached: string[] = [];
        // From 09:00 up to 08:00, then down again past where it started, a press at a time.
        for (let i = 0; i < 4; i++) {
          await app.press('ArrowUp');
          reached.push(await previewAt());
        }
        for (let i = 0; i < 12; i++) {
          await app.press('ArrowDown');
          reached.push(await previewAt());
        }
        expect(reached).toEqual(['08:45', '08:30', '08:15', '08:00', ...Array.from({ length: 12 }, (_, i) => clock(8 * 60 + 15 * (i + 1)))]);
        await app.press('PageDown');
        expect(await previewAt()).toBe('12:00');
        await app.press('PageUp');
        await app.press('PageUp');
        expect(await previewAt()).toBe('10:00');
        await app.press('Enter');
        const day = await app.today();
        expect((await app.storedBlocks()).map((b) => [b.start, b.end])).toEqual([[`${day} 10:00:00.000`, `${day} 11:00:00.000`]]);
      });

      it.each([
        // Escape ends the drag before the key press has returned.
        { cause: 'Escape', atOnce: true, interrupt: () => app.press('Escape') },
        { cause: 'a window resize', atOnce: false, interrupt: () => app.setWindowHeight(app.startHeight - 100) },
        {
          cause: 'the page becoming hidden',
          atOnce: false,
          interrupt: () => app.run(() => document.dispatchEvent(new Event('visibilitychange', { bubbles: true }))),
        },
      ])('$cause mid-drag cancels and changes nothing', async ({ atOnce, interrupt }) => {
        await app.setWindowHeight(app.startHeight);
        await app.seed([A, B], [{ task: B, start: '11:00', end: '11:30' }]);
        const before = await app.storedBlocks();
        await dropRowOnSlot('a', '9:15', { hold: true });
        expect(await app.count($.dropPreview)).toBe(1);
        await interrupt();
        if (atOnce) expect(await app.count($.dropPreview)).toBe(0);
        await expect.poll(() => app.count($.dropPreview)).toBe(0);
        await app.up();
        expect(await app.storedBlocks()).toEqual(before);
        expect(await app.storedTaskOrder()).toEqual(['A', 'B']);
        expect((await app.consoleLines()).filter((l) => isDragEnd(l) || l.startsWith('No drop target'))).toEqual([]);
        expect(await style($.row('a'), 'opacity')).toBe('1');
      });

      it('a release outside every target reports it and changes nothing', async () => {
        await app.seed([A]);
        const row = await app.box($.row('a'));
        await app.dragBy(await rowGrip('a'), { dx: 0, dy: 10 - row.y }, { steps: 20 });
        // Chromium's console lines reach the test on their own channel, possibly after the release's answer.
        await expect.poll(() => app.consoleLines()).toContain('No drop target detected');
        expect(await app.storedBlocks()).toEqual([]);
      });
    });

    describe('in a window shorter than the day', () => {
      // Scrolling runs frame by frame; on a busy machine frames come slowly.
      const POLL = { timeout: 10_000 };
      const HEIGHT = 700;
      /** Waits until the preview has been drawn where `at` says it belongs; returns where it is. */
      async function previewWhere(at: (pageTop: number) => boolean): Promise<PagePlace> {
        let last: PagePlace | null = null;
        await expect
          .poll(async () => {
            last = await app.place($.dropPreview);
            return last && at(last.pageTop) ? 'there' : last?.pageTop;
          }, POLL)
          .toBe('there');
        return last!;
      }
      const settle = () => expect.poll(() => app.scrollSettled(), POLL).toBe(true);
      /** Waits until the page has scrolled down to its end. */
      const scrolledToEnd = () =>
        expect.poll(() => app.run(() => window.scrollY >= document.documentElement.scrollHeight - window.innerHeight - 1), POLL).toBe(true);
      /** Whether the page stays where it is over five frames. */
      const staysPut = () =>
        app.run(
          () =>
            new Promise<boolean>((resolve) => {
              const y = window.scrollY;
              let n = 0;
              const frame = () => (++n < 5 ? requestAnimationFrame(frame) : resolve(window.scrollY === y));
              requestAnimationFrame(frame);
            }),
        );

      beforeAll(() => app.setWindowHeight(HEIGHT));
      beforeEach(async () => {
        // A reload restores the scroll position, possibly after the test has measured the page.
        await app.run(() => window.scrollTo(0, 0));
      });
      afterAll(() => app.setWindowHeight(app.startHeight));

      it('each arrow key moves a row to the next row, then the next quarter hour, and the page scrolls just enough to keep the preview in view', async () => {
        await app.seed(MANY_TASKS);
        const id = MANY_TASKS[0].id;
        await app.focus($.row(id));
        const grid = (await app.place($.grid))!;
        // Past the other rows, then down to 16:00, which lies below the window.
        const rowsBelow = MANY_TASKS.length - 1;
        const quarters = QUARTER_HOURS.indexOf('16:00');
        expect(grid.pageTop + 8 * 60).toBeGreaterThan(grid.innerHeight);
        await app.press('Space');
        const previews: PagePlace[] = [];
        for (let i = 1; i <= rowsBelow + quarters + 1; i++) {
          await app.press('ArrowDown');
          // Over the list there is no preview; once the row is over the grid there always is, a quarter hour further each press.
          if (i <= rowsBelow) continue;
          const quarter = i - rowsBelow - 1;
          previews.push(await previewWhere((top) => Math.abs(top - (grid.pageTop + 15 * quarter)) < 0.5));
        }
        expect(previews).toHaveLength(quarters + 1);

        // The page scrolls until the preview is in view.
        await expect.poll(async () => ((p) => p.top >= 0 && p.bottom <= p.innerHeight)((await app.place($.dropPreview))!), POLL).toBe(true);
        const last = (await app.place($.dropPreview))!;
        expect(last.scrollY).toBeGreaterThan(0);
        // Just enough: the preview ends within the room kept below the item.
        expect(last.innerHeight - last.bottom).toBeLessThanOrEqual(32);

        await app.press('Space');
        expect((await app.storedBlocks()).map((b) => [b.taskId, b.start])).toEqual([[id, `${await app.today()} 16:00:00.000`]]);
      });

      it('arrow keys move a block up a quarter hour a press, and the page scrolls back up with it', async () => {
        await app.seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        await app.focus($.blockDragArea(instanceId));
        // The block at the bottom of the window, as after scrolling down to it.
        await app.run((s: string) => document.querySelector(s)!.scrollIntoView({ block: 'end' }), $.block(instanceId));
        await settle();
        const block = (await app.place($.block(instanceId)))!;
        const grid = (await app.place($.grid))!;
        expect(block.scrollY).toBeGreaterThan(0);
        await app.press('Space');
        // Up to the first hour, far enough for the block to leave the top of the window.
        const presses = QUARTER_HOURS.indexOf('19:00');
        expect(block.top - 15 * presses).toBeLessThan(0);
        for (let i = 1; i <= presses; i++) {
          await app.press('ArrowUp');
          await previewWhere((top) => Math.abs(top - (block.pageTop - 15 * i)) < 0.5);
        }
        // Just enough: the page scrolls until the block's top is the kept room below the window's top.
        await expect.poll(() => app.run((top: number) => Math.round(top - window.scrollY), grid.pageTop), POLL).toBe(32);
        const last = (await app.place($.dropPreview))!;
        expect(last.top).toBeGreaterThanOrEqual(0);
        await app.press('Space');
        expect((await app.storedBlocks()).map((b) => b.start)).toEqual([`${await app.today()} 08:00:00.000`]);
      });

      it('a row held at the bottom edge scrolls the page down to the afternoon, and stops when it leaves the edge', async () => {
        await app.seed(MANY_TASKS);
        const id = MANY_TASKS[0].id;
        const grip = await rowGrip(id);
        await app.dragBy(grip, { dx: 0, dy: HEIGHT - 10 - grip.y }, { steps: 30, hold: true });
        await scrolledToEnd();
        // Out of the band, over the middle of the window: the page stops at once.
        await app.moveTo({ x: grip.x, y: 350 }, 5);
        expect(await staysPut()).toBe(true);
        const preview = await previewWhere(() => true);
        const grid = (await app.place($.grid))!;
        await app.up();
        const minutes = 8 * 60 + Math.round(preview.pageTop - grid.pageTop);
        expect(minutes).toBeGreaterThanOrEqual(12 * 60);
        expect((await app.storedBlocks()).map((b) => [b.taskId, b.start])).toEqual([[id, `${await app.today()} ${clock(minutes)}:00.000`]]);
      });

      it('a block held at the top edge scrolls the page back up to the morning', async () => {
        await app.seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '19:00', end: '20:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        await app.run(() => window.scrollTo(0, document.documentElement.scrollHeight));
        await settle();
        const grid = (await app.place($.grid))!;
        // The earliest time the window showed before the drag.
        const firstShown = 8 * 60 + (grid.scrollY - grid.pageTop);
        const card = await app.box($.block(instanceId));
        await app.dragBy({ x: card.x + 40, y: card.y + 20 }, { dx: 0, dy: 5 - (card.y + 20) }, { steps: 30, hold: true });
        await expect.poll(() => app.run(() => window.scrollY), POLL).toBe(0);
        // Back down out of the band, with the block over 08:30.
        await app.moveTo({ x: card.x + 40, y: grid.pageTop + 30 + 20 }, 5);
        expect(await staysPut()).toBe(true);
        await previewWhere(() => true);
        const shown = await app.placeInGrid($.dropPreview);
        await app.up();
        expect(8 * 60 + shown.top).toBeLessThan(firstShown);
        expect(await app.placeInGrid($.block(instanceId))).toEqual(shown);
      });

      it('a resize held at the bottom edge scrolls the page and stretches the block past the old window bottom', async () => {
        await app.seed(MANY_TASKS, [{ task: MANY_TASKS[0], start: '10:00', end: '11:00' }]);
        const [{ instanceId }] = await app.storedBlocks();
        // The block's lower edge in the middle of the window.
        await app.run(() => window.scrollTo(0, 200));
        await settle();
        const grid = (await app.place($.grid))!;
        // The latest time the window showed before the resize.
        const lastShown = 8 * 60 + (grid.innerHeight - grid.top);
        const handle = await app.box($.resizeHandle(instanceId));
        await app.moveTo({ x: handle.x + 50, y: handle.y + 5 });
        await app.down();
        await app.moveTo({ x: handle.x + 50, y: HEIGHT - 5 }, 10);
        await scrolledToEnd();
        await app.moveTo({ x: handle.x + 50, y: 400 }, 3);
        expect(await staysPut()).toBe(true);
        const card = (await app.place($.block(instanceId)))!;
        await app.up();
        // The live height the pointer chose is the stored length.
        const end = 10 * 60 + Math.round(card.bottom - card.top);
        expect(end).toBeGreaterThan(lastShown);
        expect((await app.storedBlocks()).map((b) => b.end)).toEqual([`${await app.today()} ${clock(end)}:00.000`]);
      });
    });
  },
  { height: 1400 },
);
