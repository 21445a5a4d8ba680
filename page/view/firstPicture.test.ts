import { beforeEach, describe, expect, it } from 'vitest';
import { MemoryStorage } from '../store/memoryStorage';
import { prepareFirstPicture, type FirstPictureContext } from './firstPicture';

// The view project runs in Europe/Berlin.
const PICTURE = '<div class="card"><h1>MON 3 JAN</h1></div><div class="grid"><div data-testid="present-line" style="top: 240px"></div></div>';

let root: HTMLElement;
beforeEach(() => {
  document.documentElement.className = 'light';
  document.body.innerHTML = `<div id="root" inert>${PICTURE}</div>`;
  root = document.getElementById('root')!;
});

function context(overrides: Partial<FirstPictureContext> & { stored?: Record<string, string> } = {}): FirstPictureContext {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(overrides.stored ?? {})) storage.setItem(key, value);
  return { pathname: '/', storage: () => storage, now: new Date(2026, 2, 10, 9, 30), ...overrides };
}

const line = () => root.querySelector<HTMLElement>('[data-testid="present-line"]');

describe('prepareFirstPicture keeps the picture of an empty planner', () => {
  it.each([
    ['nothing stored', {}],
    ['empty lists and the default theme', { brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]', 'roriviv-theme': 'light' }],
    ['an empty theme name and the remembered day', { 'roriviv-theme': '', lastCheckDay: 'Mon Mar 09 2026' }],
  ])('with %s, and sets the date and the line to the moment', (_what, stored) => {
    expect(prepareFirstPicture(root, context({ stored }))).toBe(true);
    expect(root.querySelector('h1')!.textContent).toBe('TUE 10 MAR');
    expect(line()!.style.top).toBe('90px');
    expect(document.documentElement.className).toBe('light');
    expect(root.hasAttribute('inert')).toBe(true);
  });

  it.each([
    ['08:00, the first hour', new Date(2026, 2, 10, 8, 0), '0px'],
    ['20:00, the last hour', new Date(2026, 2, 10, 20, 0), '720px'],
    ['07:59, before the first hour', new Date(2026, 2, 10, 7, 59), null],
    ['20:01, after the last hour', new Date(2026, 2, 10, 20, 1), null],
  ])('places the present-time line at %s', (_when, now, top) => {
    expect(prepareFirstPicture(root, context({ now }))).toBe(true);
    expect(line()?.style.top ?? null).toBe(top);
  });
});

describe('prepareFirstPicture leaves the window blank', () => {
  const refused = () => {
    throw new DOMException('The operation is insecure.', 'SecurityError');
  };
  it.each([
    ['on another path', context({ pathname: '/tasks/today' })],
    ['with a stored task', context({ stored: { brainDumpTasks: '[{"id":"t1","content":"Write"}]' } })],
    ['with a stored goal', context({ stored: { goalTasks: '[{"id":"g1","content":"Ship"}]' } })],
    ['with a stored block', context({ stored: { scheduledTasks: '[{"instanceId":"b1"}]' } })],
    ['with unreadable stored text', context({ stored: { scheduledTasks: 'not json' } })],
    ['with another theme', context({ stored: { 'roriviv-theme': 'dark' } })],
    ['when storage is refused', context({ storage: refused })],
    ['when the clock gives no valid time', context({ now: new Date(Number.NaN) })],
  ])('%s, without the default theme class', (_what, given) => {
    expect(prepareFirstPicture(root, given)).toBe(false);
    expect(root.childNodes.length).toBe(0);
    expect(document.documentElement.className).toBe('');
  });
});
