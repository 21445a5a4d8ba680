import { join } from 'node:path';
import { expect, it } from 'vitest';
import { describeInEachEngine, type Driver } from './support/engine';
import { belowThreshold, measureContrast, type TextContrast } from './support/contrast';
import { selectors as $, type SeedBlock, type SeedTask } from './support/planner';

// Every text the page draws against what it is drawn on, in Chromium and in
// the app's own WebKit, in the light and the dark theme: at least 4.5:1, or
// 3:1 for large text. The page is measured with everything it can show on
// screen: blocks of each kind (a goal, a finished task, one beside the
// meetings), the meetings and a meeting's tooltip, the NOW card, a
// notification of each kind, the drop preview, a block carried off the
// schedule, a block being resized with its badge, each dialog, another day's
// header and the new-task field.

const FIXTURES = join(import.meta.dirname, 'fixtures');
const REPORT: SeedTask = { id: 'r', content: 'Write the report' };
const DONE: SeedTask = { id: 'd', content: 'Done already', completed: true };
const GOAL: SeedTask = { id: 'g', content: 'Ship the release', isGoal: true };
const NOW: SeedTask = { id: 'n', content: 'Doing it now' };
const SPARE: SeedTask = { id: 's', content: 'Delete me' };
const TASKS = [REPORT, DONE, GOAL, NOW, SPARE];
const BLOCKS: SeedBlock[] = [
  { task: REPORT, start: '09:00', end: '10:00' },
  // Beside the meetings of 10:00 and 10:15.
  { task: REPORT, start: '10:00', end: '10:30' },
  { task: GOAL, start: '11:00', end: '11:45' },
  { task: DONE, start: '12:00', end: '13:00' },
  // Over the present moment, whatever the clock: the NOW card shows it.
  { task: NOW, start: -15, end: 45 },
];

/** A plan file that the restore confirmation offers. */
const PLAN = JSON.stringify({
  format: 'dayloft-plan',
  version: 1,
  savedAt: 0,
  day: 'Mon Dec 14 2026',
  brainDumpTasks: [{ id: 'x', content: 'From the file', createdAtMs: 0 }],
  goalTasks: [],
  scheduledTasks: [],
});

const WAIT = { timeout: 5_000 };

describeInEachEngine(
  (app: Driver) => {
    /** Everything measured so far, with the state the page was in. */
    let measured: (TextContrast & { state: string })[] = [];
    const measure = async (state: string) => {
      // Two frames, so that what the last input changed has been drawn and no transition is half way.
      await app.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await new Promise((r) => setTimeout(r, 200));
      measured.push(...(await app.run(measureContrast)).map((t) => ({ ...t, state })));
    };
    const theme = (name: 'light' | 'dark') =>
      app.run((n: string) => {
        document.documentElement.classList.remove('light', 'dark');
        document.documentElement.classList.add(n);
      }, name);
    const grip = async (selector: string) => {
      const b = await app.box(selector);
      return { x: b.x + 20, y: b.y + Math.min(b.height / 2, 12) };
    };
    const meetingsShown = () => app.waitFor(async () => (await app.count('[data-testid="meeting"]')) === 2, 'the meetings to be shown');

    async function everyState(name: 'light' | 'dark') {
      await app.seed(TASKS, BLOCKS);
      await theme(name);
      await meetingsShown();
      const blocks = await app.storedBlocks();
      const nine = blocks.find((b) => b.start.endsWith('09:00:00.000'))!.instanceId;

      // A notification of the default kind, with the whole planner behind it.
      await app.focus($.deleteTask('s'));
      await app.press('Enter');
      await expect.poll(() => app.count($.notifications), WAIT).toBe(1);
      await measure(`${name}: the planner and a notification`);

      // A notification of the destructive kind: a file the restore cannot read.
      await app.run(() => void window.dispatchEvent(new CustomEvent('dayloft-host-restore', { detail: { name: 'plan.json', refusal: 'it is not a plan file' } })));
      await expect.poll(() => app.run((s: string) => document.querySelectorAll(`${s}[data-variant="destructive"]`).length, $.notifications), WAIT).toBe(1);
      await measure(`${name}: a destructive notification`);

      // Two meetings beside a block have no room for their text: the tooltip of one, on focus.
      await app.focus('[data-testid="meeting"][data-collapsed]');
      await expect.poll(() => app.count('[data-testid="meeting-tooltip"]'), { ...WAIT, message: 'the tooltip on focus' }).toBe(1);
      await measure(`${name}: a meeting's tooltip`);
      await app.run(() => (document.activeElement as HTMLElement).blur());
      await expect.poll(() => app.count('[data-testid="meeting-tooltip"]'), { ...WAIT, message: 'the tooltip gone on blur' }).toBe(0);

      // The drop preview of a task held over the schedule.
      await app.run(() => window.scrollTo(0, 0));
      const row = await grip($.rowContent('r'));
      const slot = await app.box($.slot('15:00'));
      await app.dragBy(row, { dx: 0, dy: slot.y + 5 - row.y }, { steps: 20, hold: true });
      await expect.poll(() => app.count($.dropPreview), WAIT).toBe(1);
      await measure(`${name}: the drop preview`);
      await app.press('Escape');
      await app.up();

      // A block carried over the header, off the schedule.
      await app.run(() => window.scrollTo(0, 0));
      const block = await grip($.blockDragArea(nine));
      const heading = await app.centre($.dateHeading);
      await app.dragBy(block, { dx: 0, dy: heading.y + 40 - block.y }, { steps: 20, hold: true });
      await expect.poll(() => app.count('[data-testid="carried-block"]'), WAIT).toBe(1);
      await measure(`${name}: a block carried off the schedule`);
      await app.press('Escape');
      await app.up();

      // A block being resized, with its badge.
      const handle = await app.box($.resizeHandle(nine));
      await app.moveTo({ x: handle.x + 50, y: handle.y + 5 });
      await app.down();
      await app.moveTo({ x: handle.x + 50, y: handle.y + 35 }, 5);
      await measure(`${name}: a block being resized`);
      await app.up();

      // Each dialog.
      await app.focus($.clearAll);
      await app.press('Enter');
      await expect.poll(() => app.count($.openDialog), WAIT).toBe(1);
      await measure(`${name}: the Clear All dialog`);
      await app.press('Escape');
      await expect.poll(() => app.count($.openDialog), WAIT).toBe(0);
      await app.run((text: string) => void window.dispatchEvent(new CustomEvent('dayloft-host-restore', { detail: { name: 'plan.json', text } })), PLAN);
      await expect.poll(() => app.count($.openDialog), WAIT).toBe(1);
      await measure(`${name}: the Restore dialog`);
      await app.press('Escape');
      await expect.poll(() => app.count($.openDialog), WAIT).toBe(0);

      // Another day's header, and the new-task field with its placeholder.
      await app.click($.dayButton('Next day'));
      await app.click($.button, 'Add task');
      await measure(`${name}: another day, the new-task field`);

      // The NOW card without a task, the meetings with no block beside them
      // (their titles and times drawn), and the page for an unknown address.
      await app.seed(TASKS, [BLOCKS[0], ...BLOCKS.slice(2, 4)]);
      await theme(name);
      await meetingsShown();
      await app.waitFor(async () => (await app.count('[data-testid="meeting-range"]')) === 2, 'the meetings drawn with their text');
      await measure(`${name}: nothing scheduled for now, the meetings alone`);
      await app.run(() => void setTimeout(() => location.assign('/no-such-page'), 0));
      await app.waitFor(async () => {
        try {
          return (await app.run(() => document.querySelector('h1')?.textContent ?? '')) === '404';
        } catch {
          return false; // the old document going away
        }
      }, 'the page for an unknown address');
      await theme(name);
      await measure(`${name}: the page for an unknown address`);
    }

    it('every text has at least 4.5:1 against its background (3:1 when large), and none is smaller than 10 px', async () => {
      measured = [];
      await everyState('light');
      await everyState('dark');
      // Each kind of text was there to be measured.
      for (const text of ['404', 'Write the report', 'Ship the release', 'Done already', 'Design review', '10 - 10:30AM', 'Doing it now', 'No task scheduled for now', 'Clear All', 'Replace', 'Add task...', 'Today', 'ALL DAY']) {
        expect(measured.map((t) => t.text), text).toContain(text);
      }
      expect(measured.filter((t) => /^\d+ min$/.test(t.text)).length, 'the resize badge').toBeGreaterThan(0);
      const tooltips = measured.filter((t) => t.state.endsWith('a meeting\'s tooltip') && ['Design review', 'Planning'].includes(t.text));
      expect(tooltips.length, 'a meeting\'s tooltip in each theme').toBe(2);
      expect(belowThreshold(measured)).toEqual([]);
      expect(measured.filter((t) => t.size < 10)).toEqual([]);
    }, 240_000);
  },
  { height: 1400, calendars: { days: join(FIXTURES, 'calendar-days'), file: join(FIXTURES, 'calendars/every-day.ics') } },
);
