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
