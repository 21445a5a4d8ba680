import { describe, expect, it } from 'vitest';
import { describeInEachEngine } from './support/engine';
import { selectors as $, type SeedTask } from './support/planner';

// A list far longer than the window, in Chromium and in the app's own engine:
// only the rows near the window are drawn, and focus, keyboard drags and
// pointer drags with edge scrolling still reach every row.

const COUNT = 1000;
const TASKS: SeedTask[] = Array.from({ length: COUNT }, (_, i) => ({ id: `t${i}`, content: `Task ${i}` }));
/** Rows are 16 px high and 8 px apart. */
const PITCH = 24;
const POLL = { timeout: 20_000, interval: 100 };

/** The stored contents after the row at `from` is moved to `to`, the others keeping their order. */
function movedOrder(from: number, to: number, tasks = TASKS): string[] {
  const order = tasks.map((t) => t.content);
  const [moved] = order.splice(from, 1);
  order.splice(to, 0, moved);
  return order;
}

/** In the page: the index of each row drawn, in the order drawn. */
function readDrawn(): number[] {
  return Array.from(document.querySelectorAll<HTMLElement>('li[data-task-id]'), (r) => Number(r.dataset.taskId!.slice(1)));
}

describeInEachEngine((app) => {
  const drawn = () => app.run(readDrawn);
  /** The number of the task whose row has the focus, or null when the focus is not on a row itself. */
  const focusedTask = () =>
    app.run(() => {
      const id = (document.activeElement as HTMLElement | null)?.dataset.taskId;
      return id === undefined ? null : Number(id.slice(1));
    });
  const settled = () => app.waitFor(() => app.scrollSettled(), 'the page to stop scrolling');

  describe('a list of 1,000 tasks', () => {
    it('draws far fewer rows than it holds, each where it would stand with all drawn and telling its place in the whole list', async () => {
      await app.seed(TASKS);
      // Each drawn row on the page, from the first row's top, with its place in the list and the list's size.
      const layout = () =>
        app.run(() => {
          const rows = Array.from(document.querySelectorAll<HTMLElement>('li[data-task-id]'));
          const top0 = rows[0].getBoundingClientRect().top;
          return rows.map((r) => [Math.round(r.getBoundingClientRect().top - top0), r.getAttribute('aria-posinset'), r.getAttribute('aria-setsize')]);
        });
      const expected = (rows: number[]) => rows.map((i) => [i * PITCH, String(i + 1), String(COUNT + 1)]);
      // The rows that reach into the window and a window and a half above and below it (one more than fit), the first and the last row.
      const most = Math.ceil((4 * (await app.run(() => innerHeight))) / PITCH) + 3;
      const atTop = await drawn();
      expect(atTop.length).toBeLessThanOrEqual(most);
      expect(atTop.length).toBeLessThan(COUNT / 4);
      expect([atTop[0], atTop.at(-1)]).toEqual([0, COUNT - 1]);
      expect(await layout()).toEqual(expected(atTop));
      const height = await app.run(() => document.documentElement.scrollHeight);

      // To the list's middle: the rows there are drawn, and the page keeps its height.
      await app.run(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
      await settled();
      const inMiddle = await drawn();
      expect(inMiddle.length).toBeLessThanOrEqual(most);
      // What the window's middle shows: a row (or, 8 px lower at most, past the gap between two rows).
      const middle = await app.run(() => {
        const x = document.querySelector('li[data-task-id]')!.getBoundingClientRect().left + 20;
        for (const y of [innerHeight / 2, innerHeight / 2 + 8]) {
          const row = document.elementFromPoint(x, y)?.closest<HTMLElement>('li[data-task-id]');
          if (row) return Number(row.dataset.taskId!.slice(1));
        }
        return null;
      });
      expect(middle).toBeGreaterThan(COUNT / 4);
      expect(inMiddle).toContain(middle);
      expect(await layout()).toEqual(expected(inMiddle));
      expect(await app.run(() => document.documentElement.scrollHeight)).toBe(height);
    });

    it('keeps what the window shows in place as rows drawn above it turn out taller than assumed', async () => {
      // Every task wraps onto several lines, where a row never drawn is counted as one.
      await app.seed(TASKS.map((t) => ({ ...t, content: `${t.content} ${'and a few more words '.repeat(8)}` })));
      // To the list's end: the rows above the window there have never been drawn.
      await app.run(() => window.scrollTo(0, document.querySelector('li[data-task-id="t999"]')!.getBoundingClientRect().top + window.scrollY - innerHeight / 2));
      await settled();
      // The row at the window's middle, and its top in the window.
      const probe = await app.run(() => {
        const row = Array.from(document.querySelectorAll<HTMLElement>('li[data-task-id]')).find((r) => r.getBoundingClientRect().bottom > innerHeight / 2)!;
        return { selector: `li[data-task-id="${row.dataset.taskId}"]`, top: row.getBoundingClientRect().top, height: row.getBoundingClientRect().height };
      });
      expect(probe.height).toBeGreaterThan(2 * 16);
      // Up, in steps that bring rows never drawn into the rows drawn above the window.
      for (let i = 0; i < 4; i++) {
        await app.run(() => window.scrollBy(0, -300));
        await settled();
      }
      const place = (await app.place(probe.selector))!;
      expect(Math.round(place.top - probe.top)).toBe(1200);
    });

    it('walks with Tab from row to row past the last row drawn, and back with Shift+Tab', async () => {
      await app.seed(TASKS);
      const rows = await drawn();
      // The last row of the first run drawn: the next one is not drawn yet.
      const last = rows.find((r, i) => rows[i + 1] !== r + 1)!;
      expect(rows).not.toContain(last + 1);
      await app.run((s: string) => (document.querySelector(s) as HTMLElement).focus({ preventScroll: true }), $.row(`t${last}`));
      const reached: (number | null)[] = [];
      // Three stops a row: the row, its completion circle, its "Delete task".
      for (let step = 0; step < 10; step++) {
        for (let i = 0; i < 3; i++) await app.press('Tab');
        reached.push(await focusedTask());
      }
      expect(reached).toEqual(Array.from({ length: 10 }, (_, i) => last + 1 + i));
      // The page scrolled each row into view.
      const place = (await app.place($.row(`t${last + 10}`)))!;
      expect(place.top).toBeGreaterThanOrEqual(0);
      expect(place.bottom).toBeLessThanOrEqual(place.innerHeight);
      for (let i = 0; i < 6; i++) await app.press('Shift+Tab');
      expect(await focusedTask()).toBe(last + 8);
    });

    it('a keyboard drag carries a row 200 rows down the list', async () => {
      await app.seed(TASKS);
      await app.focus($.row('t2'));
      await app.press('Space');
      // One row a press.
      for (let i = 0; i < 200; i++) await app.press('ArrowDown');
      await settled();
      await app.press('Space');
      expect(await app.storedTaskOrder()).toEqual(movedOrder(2, 202));
      // The dropped row keeps the focus, at its new place.
      await expect.poll(focusedTask).toBe(2);
      expect(await app.run((s: string) => document.querySelector(s)!.getAttribute('aria-posinset'), $.row('t2'))).toBe('203');
    });

    it('a keyboard drag up from the end of the list, over rows never drawn that turn out taller than assumed, keeps the row in view', async () => {
      const wrapped = TASKS.map((t) => ({ ...t, content: `${t.content} ${'and a few more words '.repeat(8)}` }));
      await app.seed(wrapped);
      // To the end of the list, the last row being drawn always.
      await app.run((s: string) => document.querySelector(s)!.scrollIntoView({ block: 'end' }), $.row('t999'));
      await settled();
      await app.focus($.row('t995'));
      await settled();
      await app.press('Space');
      for (let i = 0; i < 80; i++) await app.press('ArrowUp');
      // Quick presses each start the smooth scroll afresh: it runs once they stop, and slowly at first.
      const inView = async () => {
        const held = (await app.place($.row('t995')))!;
        return held.top >= 0 && held.bottom <= held.innerHeight;
      };
      await expect.poll(inView, POLL).toBe(true);
      await app.press('Space');
      const order = await app.storedTaskOrder();
      const to = order.indexOf(wrapped[995].content);
      expect(to).toBeLessThan(995);
      expect(order).toEqual(movedOrder(995, to, wrapped));
    });

    it('a pointer drag held at the bottom edge scrolls the page past the rows drawn and drops the row where it is let go', async () => {
      await app.seed(TASKS);
      const height = await app.run(() => innerHeight);
      const before = await drawn();
      const content = await app.box($.rowContent('t3'));
      const grip = { x: content.x + 20, y: content.y + content.height / 2 };
      await app.dragBy(grip, { dx: 0, dy: height - 10 - grip.y }, { steps: 30, hold: true });
      // Well past the rows drawn before the drag.
      await expect.poll(() => app.run(() => window.scrollY), POLL).toBeGreaterThan(Math.max(...before.filter((r) => r < COUNT - 1)) * PITCH + height);
      // Out of the band, over the window's middle: the page stops there.
      const at = { x: grip.x, y: Math.round(height / 2) };
      await app.moveTo(at, 5);
      await settled();
      await app.up();
      await expect.poll(() => app.run((s: string) => document.querySelector(s)?.getAttribute('aria-posinset') ?? null, $.row('t3'))).not.toBe('4');
      const to = Number(await app.run((s: string) => document.querySelector(s)!.getAttribute('aria-posinset'), $.row('t3'))) - 1;
      expect(to).toBeGreaterThan(Math.max(...before.filter((r) => r < COUNT - 1)));
      expect(await app.storedTaskOrder()).toEqual(movedOrder(3, to));
      // The row lands where it was drawn under the pointer: within half a row of it.
      const dropped = (await app.place($.row('t3')))!;
      expect(Math.abs((dropped.top + dropped.bottom) / 2 - at.y)).toBeLessThanOrEqual(PITCH / 2 + 1);
    });
  });
});
