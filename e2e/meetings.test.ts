import { join } from 'node:path';
import { expect, it } from 'vitest';
import { describeInEachEngine, type Driver } from './support/engine';
import { selectors as $, type SeedTask } from './support/planner';

// The user's meetings on the schedule, in Chromium with the page server
// answering from fixture days, and in the app's own WebKit with an iCalendar
// file added through --add-calendar. Both calendars hold, on the page's today
// (Chromium's fixed 10 March 2026; every day in the app's file), "Design
// review" from 10:00 to 10:30, "Planning" from 10:15 to 11:00 and the
// all-day "Team day".

const FIXTURES = join(import.meta.dirname, 'fixtures');
const D: SeedTask = { id: 'd', content: 'Plan me' };
/** A meeting by its spoken name: its times as the schedule writes them. */
const meeting = (title: string, times: string) => `[data-testid="meeting"][aria-label="Meeting, ${title}, ${times}"]`;
const REVIEW = meeting('Design review', '10 - 10:30AM');
const PLANNING = meeting('Planning', '10:15 - 11AM');

describeInEachEngine(
  (app: Driver) => {
    const shown = async () => app.waitFor(async () => (await app.count(PLANNING)) === 1, 'the meetings to be shown');

    /** Moves a list row so that its top lies on the slot's top, in small steps; releases unless told to hold. */
    async function dragRowToSlot(id: string, hhmm: string, hold = false) {
      await app.run((s: string) => window.scrollTo(0, document.querySelector(s)!.getBoundingClientRect().top + window.scrollY - 20), $.row(id));
      const row = await app.box($.row(id));
      const slot = await app.box($.slot(hhmm));
      const grip = await app.box($.rowContent(id));
      await app.dragBy({ x: grip.x + 20, y: grip.y + grip.height / 2 }, { dx: 0, dy: slot.y - row.y }, { steps: 30, hold });
    }

    it('the displayed day’s meetings stand on their quarter hours, side by side, with the all-day event under the date', async () => {
      await app.seed([D]);
      await shown();
      expect(await app.count('[data-testid="meeting"]')).toBe(2);
      const slotTop = async (hhmm: string) => (await app.placeInGrid($.slot(hhmm))).top;
      expect(await app.placeInGrid(REVIEW)).toEqual({ top: await slotTop('10:00'), height: (await slotTop('10:30')) - (await slotTop('10:00')) });
      expect(await app.placeInGrid(PLANNING)).toEqual({ top: await slotTop('10:15'), height: (await slotTop('11:00')) - (await slotTop('10:15')) });
      const [review, planning, grid] = [await app.box(REVIEW), await app.box(PLANNING), await app.box($.grid)];
      expect(review.x).toBeCloseTo(grid.x, 0);
      expect(review.x + review.width).toBeLessThanOrEqual(planning.x + 0.5);
      expect(planning.x + planning.width).toBeCloseTo(grid.x + grid.width, 0);
      expect(await app.run((s: string) => document.querySelector(s)?.textContent, `${$.dateHeader} [data-testid="all-day"]`)).toBe('ALL DAYTeam day');
      expect(await app.consoleErrors()).toEqual([]);
    });

    it('a task dropped at a meeting’s time makes a block there, the preview shown over the meeting; the block then stands beside it', async () => {
      await app.seed([D]);
      await shown();
      await dragRowToSlot('d', '10:00', true);
      const preview = await app.box($.dropPreview);
      const review = await app.box(REVIEW);
      expect(preview.y).toBeCloseTo(review.y, 0);
      expect(preview.x).toBeLessThanOrEqual(review.x);
      // The preview is drawn over the meeting, which stays where it is.
      const zIndex = (s: string) => app.run((q: string) => Number(getComputedStyle(document.querySelector(q)!).zIndex), s);
      expect(await zIndex($.dropPreview)).toBeGreaterThan(await zIndex(REVIEW));
      expect(await app.box(REVIEW)).toEqual(review);
      await app.up();
      const today = await app.today();
      await expect.poll(() => app.storedBlocks()).toEqual([
        expect.objectContaining({ taskId: 'd', start: `${today} 10:00:00.000`, end: `${today} 10:30:00.000` }),
      ]);
      const block = await app.box($.blocksOf('d'));
      const [after, planning] = [await app.box(REVIEW), await app.box(PLANNING)];
      expect(block.x + block.width).toBeLessThanOrEqual(after.x + 0.5);
      expect(after.x + after.width).toBeLessThanOrEqual(planning.x + 0.5);
      expect(await app.placeInGrid($.blocksOf('d'))).toEqual(await app.placeInGrid(REVIEW));
      expect(await app.count(REVIEW)).toBe(1);
    });
  },
  { calendars: { days: join(FIXTURES, 'calendar-days'), file: join(FIXTURES, 'calendars/every-day.ics') } },
);
