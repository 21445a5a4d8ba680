import { describe, expect, it } from 'vitest';
import { describeInEachEngine } from './support/engine';
import { selectors as $, type SeedTask } from './support/planner';

// Undo and redo from the keyboard, in Chromium and in the app's own engine:
// what comes back is what was stored, and the notification says what was done.

const KEEP: SeedTask = { id: 't', content: 'Keep me' };
const AND: SeedTask = { id: 'u', content: 'And me' };

describeInEachEngine(
  (app) => {
    // One block under way when the page opens and one more, both starting on
    // today's date whatever the clock says (the app's WebKit runs on the real
    // clock, and a block belongs to the day it starts on): near midnight the
    // first starts at midnight and the second lies before it.
    const seed = () => {
      const now = new Date();
      const sinceMidnight = now.getHours() * 60 + now.getMinutes() + now.getSeconds() / 60;
      const start = -Math.min(5, Math.floor(sinceMidnight));
      const second = sinceMidnight + 110 < 24 * 60 ? { start: 50, end: 110 } : { start: -65, end: -35 };
      return app.seed(
        [KEEP, AND],
        [
          { task: KEEP, start, end: 25 },
          { task: AND, ...second },
        ],
      );
    };
    const storage = () => app.run(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
    const rows = () => app.count($.rows);
    const blocks = () => app.count($.anyBlock);
    const text = (selector: string) => app.run((s: string) => document.querySelector(s)?.textContent ?? null, selector);
    const notifications = () => app.run((s: string) => Array.from(document.querySelectorAll(s), (e) => e.textContent), $.notifications);

    async function deleteKeep() {
      // The delete button shows while the pointer is over its row.
      await app.moveTo(await app.centre($.row(KEEP.id)));
      await app.click($.deleteTask(KEEP.id));
      await expect.poll(() => app.count($.row(KEEP.id))).toBe(0);
      expect(await rows()).toBe(1);
    }

    /**
     * "Clear All Tasks" pressed from the keyboard: in the app's window, taller
     * than the screen, the button ends at the bottom edge, where a shown
     * notification covers it.
     */
    async function clearAll() {
      await app.focus($.clearAll);
      await app.press('Enter');
      await expect.poll(() => app.count($.openDialog)).toBe(1);
      await app.run((s: string) => Promise.all(document.querySelector(s)!.getAnimations({ subtree: true }).map((a) => a.finished)).then(() => true), $.openDialog);
      await app.click($.openDialogButton, 'Clear All');
      await expect.poll(() => app.count($.openDialog)).toBe(0);
      await expect.poll(notifications).toHaveLength(1);
    }

    describe('undo and redo', () => {
      it('Ctrl+Z brings back a deleted scheduled task and its block as stored before; Ctrl+Shift+Z deletes it again', async () => {
        await seed();
        const before = await storage();
        await deleteKeep();
        const after = await storage();
        expect(await app.count($.blocksOf(KEEP.id))).toBe(0);

        await app.press('Control+z');
        await expect.poll(() => app.count($.row(KEEP.id))).toBe(1);
        expect(await rows()).toBe(2);
        expect(await storage()).toEqual(before);
        expect(await app.count($.blocksOf(KEEP.id))).toBe(1);
        expect(await text($.nowText)).toBe('Keep me');
        await expect.poll(notifications).toEqual(['Undone: Delete task']);

        await app.press('Control+Shift+z');
        await expect.poll(() => app.count($.row(KEEP.id))).toBe(0);
        expect(await rows()).toBe(1);
        expect(await storage()).toEqual(after);
        await expect.poll(notifications).toEqual(['Redone: Delete task']);
        expect(await app.consoleErrors()).toEqual([]);
      });

      it('Ctrl+Z after Clear All brings everything back; Ctrl+Y clears it again', async () => {
        await seed();
        const before = await storage();
        await clearAll();
        expect(await rows()).toBe(0);

        await app.press('Control+z');
        await expect.poll(rows).toBe(2);
        expect(await storage()).toEqual(before);
        expect(await blocks()).toBe(2);
        await expect.poll(notifications).toEqual(['Undone: Clear All']);

        await app.press('Control+y');
        await expect.poll(rows).toBe(0);
        expect(await storage()).toMatchObject({ brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' });
      });

      it('leaves Ctrl+Z to the text being typed in a field', async () => {
        await seed();
        await deleteKeep();
        await app.click($.button, 'Add task');
        await app.focus($.newTaskField);
        await app.type('draft');
        const value = () => app.run((s: string) => (document.querySelector(s) as HTMLTextAreaElement).value, $.newTaskField);
        await app.press('Control+z');
        // The key went to the field, not to the planner: the deleted task stays deleted.
        expect(await app.count($.row(KEEP.id))).toBe(0);
        await expect.poll(value).not.toBe('draft');
        await app.press('Control+Shift+z');
        await expect.poll(value).toBe('draft');
        expect(await app.count($.row(KEEP.id))).toBe(0);
      });
    });
  },
  // In Chromium, 10:10 on the test day: both blocks lie on the schedule.
  { now: new Date('2026-03-10T10:10:00+01:00') },
);
