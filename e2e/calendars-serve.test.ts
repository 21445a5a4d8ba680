// The Chromium tests' page server answers the page's request for a day's
// events from fixture files, as the app answers it from its calendars, so the
// page's meetings can be tested in both engines.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startPageServer, type PageServer } from './support/server';

const FIXTURES = join(import.meta.dirname, 'fixtures/calendar-days');
let server: PageServer;
beforeAll(async () => {
  server = await startPageServer({ calendarFixtures: FIXTURES });
});
afterAll(() => server?.stop());

it.each([
  ['a day with a fixture', '2026-11-24', 200, JSON.parse(readFileSync(join(FIXTURES, '2026-11-24.json'), 'utf8'))],
  ['a day without one', '2026-11-25', 200, { day: '2026-11-25', events: [], more: 0, errors: [] }],
  ['no such day', '2026-02-30', 400, { error: 'day=YYYY-MM-DD names no day' }],
])('%s', async (_, day, status, body) => {
  const response = await fetch(`${server.url}calendar/events?day=${day}`);
  expect(response.status).toBe(status);
  expect(response.headers.get('content-type')).toBe('application/json');
  expect(await response.json()).toEqual(body);
});

it('any other address is still the page', async () => {
  const response = await fetch(`${server.url}calendar/eventsx?day=2026-11-24`);
  expect(response.headers.get('content-type')).toMatch(/^text\/html/);
});
