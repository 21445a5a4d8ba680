import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { makeTimeBlock } from '../store/timeBlocks';
import type { TimeBlock } from '../store/types';
import type { BlockStartMessage } from './blockStarts';
import { HOST_SETTINGS_EVENT } from './hostSettings';
import { useBlockStartNotifications } from './useBlockStartNotifications';

const at = (h: number, m = 0) => new Date(2026, 11, 15, h, m).getTime();
const block = (id: string, start: number): TimeBlock =>
  makeTimeBlock({ id, content: id, createdAtMs: 1, duration: 1, instanceId: `${id}-1` }, start, start + 30 * 60_000, `${id}-1`);

let shown: BlockStartMessage[];
const show = (m: BlockStartMessage) => shown.push(m);
function Probe({ blocks }: { blocks: readonly TimeBlock[] }) {
  useBlockStartNotifications(blocks, show);
  return null;
}
const tellPage = (detail: unknown) => act(() => void window.dispatchEvent(new CustomEvent(HOST_SETTINGS_EVENT, { detail })));

beforeEach(() => {
  vi.useFakeTimers({ now: at(9, 59) });
  shown = [];
});
afterEach(() => {
  cleanup();
  tellPage({ notifyBlockStart: true });
  vi.useRealTimers();
});

describe('useBlockStartNotifications', () => {
  it('follows the blocks as they change and stops with the page', () => {
    const { rerender, unmount } = render(<Probe blocks={[block('a', at(10))]} />);
    rerender(<Probe blocks={[block('a', at(10)), block('b', at(10, 30))]} />);
    act(() => void vi.advanceTimersByTime(60_000));
    expect(shown.map((m) => m.title)).toEqual(['a']);
    unmount();
    act(() => void vi.advanceTimersByTime(60 * 60_000));
    expect(shown.map((m) => m.title)).toEqual(['a']);
  });

  it('is silenced at once when the host turns the setting off, without a new render of the blocks', () => {
    const blocks = [block('a', at(10)), block('b', at(10, 15))];
    render(<Probe blocks={blocks} />);
    tellPage({ notifyBlockStart: false });
    act(() => void vi.advanceTimersByTime(60_000));
    expect(shown).toEqual([]);
    tellPage({ notifyBlockStart: true });
    act(() => void vi.advanceTimersByTime(15 * 60_000));
    expect(shown.map((m) => m.title)).toEqual(['b']);
  });
});
