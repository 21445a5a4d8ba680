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

// A block beside one, two and three meetings that overlap it, and a quarter
// hour's block beside one, in the 244 px window: the block keeps its first
// line and its range whole, no word of a meeting's title is broken, and a
// meeting with no room is a marker whose title and times its tooltip gives
// on hover and on focus, and its spoken name says.

interface Whole {
  /** The text drawn, and whether each of its words stands on one line and inside its element. */
  text: string;
  broken: string[];
  overflows: boolean;
}
interface Crowd {
  block: { firstLine: Whole; range: Whole | null };
  meetings: { name: string; collapsed: boolean; title: Whole | null; range: Whole | null }[];
}

/** What a block and the meetings beside it (by their titles) show, measured word by word. */
function readCrowd(blockSelector: string, titles: string[]): Crowd {
  /** Each word of `element`'s text: on one line (its rects share a top), and not past the right edge of `within`. */
  const whole = (element: Element, within: Element, firstLineOnly: boolean): Whole => {
    const edge = within.getBoundingClientRect().right + 0.5;
    const broken: string[] = [];
    let firstTop: number | null = null;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const match of node.textContent!.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index!);
        range.setEnd(node, match.index! + match[0].length);
        const rects = Array.from(range.getClientRects()).filter((r) => r.width > 0);
        if (rects.length === 0) continue;
        firstTop ??= rects[0].top;
        if (firstLineOnly && Math.abs(rects[0].top - firstTop) > 1) continue;
        const oneLine = rects.every((r) => Math.abs(r.top - rects[0].top) < 1);
        const inside = rects.every((r) => r.right <= edge);
        if (!oneLine || !inside) broken.push(match[0]);
      }
    }
    const e = element as HTMLElement;
    return { text: e.textContent ?? '', broken, overflows: e.scrollWidth > e.clientWidth };
  };
  const card = document.querySelector(blockSelector)!;
  const textNodes = (root: Element) => {
    const found: Text[] = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) found.push(node as Text);
    return found;
  };
  const nodes = textNodes(card);
  const title = nodes.find((n) => n.textContent!.trim().length > 0)!.parentElement!;
  const range = nodes.find((n) => /\d.*-.*[AP]M/.test(n.textContent!))?.parentElement;
  const meetings = Array.from(document.querySelectorAll('[data-testid="meeting"]'))
    .filter((m) => titles.some((t) => m.getAttribute('aria-label')!.startsWith(`Meeting, ${t}, `)))
    .map((m) => {
      const titleElement = m.querySelector('div[aria-hidden="true"]');
      const rangeElement = m.querySelector('[data-testid="meeting-range"]');
      return {
        name: m.getAttribute('aria-label')!,
        collapsed: m.hasAttribute('data-collapsed'),
        title: titleElement ? whole(titleElement, m, false) : null,
        range: rangeElement ? whole(rangeElement, m, false) : null,
      };
    });
  return { block: { firstLine: whole(title, card, true), range: range ? whole(range, card, false) : null }, meetings };
}

const CROWD_TASKS: SeedTask[] = [
  { id: 'a', content: 'Write quarterly report' },
  { id: 'b', content: 'Budget review with finance' },
  { id: 'c', content: 'Prepare the board deck' },
  { id: 'd', content: 'Call the bank' },
];

describeInEachEngine(
  (app: Driver) => {
    const cases = [
      { what: 'one meeting', task: 'a', range: '9 - 10AM', meetings: ['Interview: backend engineer'] },
      { what: 'two meetings', task: 'b', range: '11:30AM - 12:30PM', meetings: ['Vendor call', 'Lunch with Sam'] },
      { what: 'three meetings', task: 'c', range: '2 - 3PM', meetings: ['Interview: designer', 'Weekly 1:1', 'Hiring sync'] },
      // A quarter hour's block shows no range, only its title.
      { what: 'one meeting, a quarter hour’s block', task: 'd', range: null, meetings: ['Quick sync'] },
    ];

    it('meetings with no block beside them keep every word of their titles inside their cards', async () => {
      await app.seed(CROWD_TASKS);
      await app.waitFor(async () => (await app.count('[data-testid="meeting"]')) === 7, 'the meetings to be shown', 20_000);
      const titles = cases.flatMap((c) => c.meetings);
      const crowd = await app.run(readCrowd, '[data-testid="meeting"]', titles);
      // "Interview:" is wider than a third of the column: it ends in an ellipsis at the card's edge.
      expect(crowd.meetings.map((m) => [m.name.split(', ')[1], m.collapsed, m.title?.broken])).toEqual(
        titles.map((t) => [t, false, []]),
      );
    });

    it('each block keeps its first line and range whole, no meeting title breaks inside a word, and a marker tells its meeting on hover, focus and by name', async () => {
      await app.seed(CROWD_TASKS, [
        { task: CROWD_TASKS[0], start: '09:00', end: '10:00' },
        { task: CROWD_TASKS[1], start: '11:30', end: '12:30' },
        { task: CROWD_TASKS[2], start: '14:00', end: '15:00' },
        { task: CROWD_TASKS[3], start: '16:00', end: '16:15' },
      ]);
      await app.waitFor(async () => (await app.count('[data-testid="meeting"]')) === 7, 'the meetings to be shown', 20_000);
      const markers: string[] = [];
      for (const c of cases) {
        const crowd = await app.run(readCrowd, $.blocksOf(c.task), c.meetings);
        const content = CROWD_TASKS.find((t) => t.id === c.task)!.content;
        expect(crowd.block.range, c.what).toEqual(c.range && { text: c.range, broken: [], overflows: false });
        expect(content.startsWith(crowd.block.firstLine.text.split(/\s+/)[0]), c.what).toBe(true);
        expect({ broken: crowd.block.firstLine.broken, overflows: crowd.block.firstLine.overflows }, c.what).toEqual({ broken: [], overflows: false });
        expect(crowd.meetings.map((m) => m.name.split(', ')[1]), c.what).toEqual(c.meetings);
        for (const m of crowd.meetings) {
          if (m.collapsed) {
            markers.push(m.name);
            expect(m.title, m.name).toBeNull();
          } else {
            expect(m.title!.broken, m.name).toEqual([]);
            expect(m.range?.broken ?? [], m.name).toEqual([]);
          }
        }
      }
      // Three meetings beside a block leave too little room for text.
      expect(markers.length).toBeGreaterThan(0);

      const tooltip = '[data-testid="meeting-tooltip"]';
      const tip = () => app.run((s: string) => document.querySelector(s)?.textContent ?? null, tooltip);
      for (const name of markers) {
        const [, title, times] = name.split(', ');
        const marker = `[data-testid="meeting"][aria-label="${name}"]`;
        await app.run((s: string) => document.querySelector(s)!.scrollIntoView({ block: 'center' }), marker);
        // Hover: the tooltip comes after a rest and goes when the pointer leaves.
        await app.moveTo(await app.centre(marker), 5);
        await app.waitFor(async () => (await tip()) !== null, 'the tooltip on hover');
        expect(await tip()).toContain(title);
        expect(await tip()).toContain(times);
        await app.moveTo({ x: 2, y: 2 }, 5);
        await app.waitFor(async () => (await tip()) === null, 'the tooltip to go');
        // Focus: at once.
        await app.focus(marker);
        await app.waitFor(async () => (await tip()) !== null, 'the tooltip on focus');
        expect(await tip()).toContain(`${title}${times}`);
        await app.run(() => (document.activeElement as HTMLElement).blur());
        await app.waitFor(async () => (await tip()) === null, 'the tooltip to go on blur');
      }
      expect(await app.consoleErrors()).toEqual([]);
    }, 90_000);
  },
  { calendars: { days: join(FIXTURES, 'calendar-days-crowded'), file: join(FIXTURES, 'calendars/crowded.ics') } },
);
