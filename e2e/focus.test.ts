import { describe, expect, it } from 'vitest';
import { describeInEachEngine } from './support/engine';
import { selectors } from './support/planner';
import type { FocusLook } from './support/focus';

// One focus look in Chromium and in the app's own engine: the theme's ring
// for keyboard focus, nothing for focus that follows a click, never the
// engine's own outline.

const A = { id: 'a', content: 'A' };
const B = { id: 'b', content: 'B', completed: true };

describeInEachEngine(
  (app) => {
    const openDialogs = () => app.count(selectors.openDialog);
    /** The focused element's name: its label, or its text, or the name of what labels it. */
    const focusedName = () =>
      app.run(() => {
        const e = document.activeElement as HTMLElement | null;
        if (!e || e === document.body) return null;
        const by = e.getAttribute('aria-labelledby');
        return e.getAttribute('aria-label') ?? (by ? document.getElementById(by)?.textContent : null) ?? e.textContent?.trim() ?? null;
      });
    // The dialog opens and closes with a transition; on a busy machine frames come slowly.
    const WAIT = { timeout: 5_000 };

    describe('focus', () => {
      it('every control reached with Tab shows the theme ring and no outline', async () => {
        await app.seed([A, B], [{ task: A, start: '09:00', end: '10:00' }]);
        const looks: FocusLook[] = [];
        for (let i = 0; i < 16; i++) {
          await app.press('Tab');
          const l = await app.focusLook();
          if (l) looks.push(l);
        }
        expect(looks.filter((l) => l.outline || !l.ring)).toEqual([]);
        expect(looks.map((l) => l.name)).toEqual(
          expect.arrayContaining(['Previous day', 'Next day', 'Clear All Tasks', 'A', 'Mark as done', 'Mark as not done', 'Delete task', 'Add task', 'A, 9 - 10AM', 'Remove from schedule']),
        );
      });

      it('a click on the completion circle leaves it focused without ring or outline', async () => {
        await app.seed([A]);
        await app.click(selectors.completionCircle('a'));
        expect(await app.focusLook()).toEqual({ name: 'Mark as not done', outline: false, ring: false });
      });

      it('"Clear All Tasks" gets the focus back without ring or outline when its dialog is closed with the mouse', async () => {
        await app.seed([A]);
        await app.click(selectors.clearAll, 'Clear All Tasks');
        await expect.poll(openDialogs, WAIT).toBe(1);
        await app.click(selectors.openDialogButton, 'Cancel');
        await expect.poll(openDialogs, WAIT).toBe(0);
        expect(await app.focusLook()).toEqual({ name: 'Clear All Tasks', outline: false, ring: false });
      });

      it('Tab and Shift+Tab wrap inside the dialog (WebKitGTK gives Shift+Tab as an unnamed key with code Tab)', async () => {
        await app.seed([A]);
        await app.focus(selectors.clearAll);
        await app.press('Enter');
        await expect.poll(openDialogs, WAIT).toBe(1);
        await expect.poll(focusedName).toBe('Cancel');
        await app.press('Shift+Tab');
        expect(await focusedName()).toBe('Clear All');
        await app.press('Tab');
        expect(await focusedName()).toBe('Cancel');
        await app.press('Shift+Tab');
        await app.press('Shift+Tab');
        expect(await focusedName()).toBe('Cancel');
        await app.press('Escape');
        await expect.poll(openDialogs, WAIT).toBe(0);
      });

      it('Enter in the new-task field adds the task and gives "Add task" the focus: the next task is typed at once', async () => {
        await app.seed([]);
        await app.click(selectors.button, 'Add task');
        await app.type('Buy milk');
        await app.press('Enter');
        expect(await focusedName()).toBe('Add task');
        expect(await app.focusLook()).toEqual({ name: 'Add task', outline: false, ring: true });
        await app.press('Enter');
        await app.type('Call Sam');
        await app.press('Enter');
        await app.press('Space');
        await app.type('Water plants');
        await app.press('Enter');
        expect(await app.storedTaskOrder()).toEqual(['Buy milk', 'Call Sam', 'Water plants']);
        // Space on the focused button opened the field: the page did not scroll.
        expect(await app.run(() => window.scrollY)).toBe(0);
      });

      it('a deleted row hands the focus to the next row, and the last one to "Add task"', async () => {
        await app.seed([A, { id: 'c', content: 'C' }]);
        await app.focus(selectors.deleteTask('a'));
        await app.press('Enter');
        expect(await focusedName()).toBe('C');
        await app.press('Tab');
        await app.press('Tab');
        expect(await focusedName()).toBe('Delete task');
        await app.press('Enter');
        expect(await focusedName()).toBe('Add task');
        expect(await app.storedTaskOrder()).toEqual([]);
      });

      it('a removed block hands the focus to the next block by time, the last one to the schedule', async () => {
        await app.seed([A], [
          { task: A, start: '11:00', end: '11:30' },
          { task: A, start: '09:00', end: '09:30' },
        ]);
        const [eleven, nine] = await app.storedBlocks();
        await app.focus(`${selectors.block(nine.instanceId)} button`);
        await app.press('Enter');
        expect(await focusedName()).toBe('A, 11 - 11:30AM');
        await app.press('Tab');
        await app.press('Enter');
        expect(await focusedName()).toBe('SCHEDULE');
        expect((await app.storedBlocks()).map((b) => b.instanceId)).not.toContain(eleven.instanceId);
        expect(await app.storedBlocks()).toEqual([]);
      });

      it('"Clear All Tasks" shows the ring when its dialog is closed with Escape', async () => {
        await app.seed([A]);
        await app.focus(selectors.clearAll);
        await app.press('Enter');
        await expect.poll(openDialogs, WAIT).toBe(1);
        await app.press('Escape');
        await expect.poll(openDialogs, WAIT).toBe(0);
        expect(await app.focusLook()).toEqual({ name: 'Clear All Tasks', outline: false, ring: true });
      });
    });
  },
  { height: 1400 },
);
