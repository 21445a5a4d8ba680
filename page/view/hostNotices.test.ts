import { describe, expect, it, vi } from 'vitest';
import { HOST_NOTICE_EVENT, listenForHostNotices } from './hostNotices';

describe('the host’s notices', () => {
  it.each<[string, unknown, [string, string] | null]>([
    ['a notice', { title: 'Plan exported', description: 'Saved to ~/plan.json' }, ['Plan exported', 'Saved to ~/plan.json']],
    ['a notice without a description', { title: 'Calendar added', description: '' }, ['Calendar added', '']],
    ['no title', { title: '', description: 'x' }, null],
    ['a title that is no text', { title: 3, description: 'x' }, null],
    ['no description', { title: 'x' }, null],
    ['no detail', null, null],
    ['a string', 'Plan exported', null],
  ])('%s', (_name, detail, raised) => {
    const target = new EventTarget();
    const raise = vi.fn(() => 'id');
    const stop = listenForHostNotices(target, raise);
    target.dispatchEvent(new CustomEvent(HOST_NOTICE_EVENT, { detail }));
    expect(raise.mock.calls).toEqual(raised ? [raised] : []);
    stop();
    target.dispatchEvent(new CustomEvent(HOST_NOTICE_EVENT, { detail }));
    expect(raise).toHaveBeenCalledTimes(raised ? 1 : 0);
  });
});
