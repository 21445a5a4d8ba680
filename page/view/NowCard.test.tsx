import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import type { TimeBlock } from '../store/types';
import { NOW_REFRESH_MS, NowCard, findNowTask, useNowTask } from './NowCard';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const at = (h: number, m: number, s = 0, ms = 0) => new Date(2026, 11, 15, h, m, s, ms).getTime();

function block(id: string, startMs: number, endMs: number, extra: Partial<TimeBlock['task']> = {}): TimeBlock {
  const instanceId = `${id}-${startMs}`;
  return {
    startTimeMs: startMs,
    endTimeMs: endMs,
    instanceId,
    task: { id, content: `task ${id}`, createdAtMs: 0, duration: (endMs - startMs) / 60000, instanceId, ...extra },
    startTime: new Date(startMs),
    endTime: new Date(endMs),
  };
}

describe('findNowTask', () => {
  it('finds the task of the block that covers the instant', () => {
    const tenToHalfPast = block('a', at(10, 0), at(10, 30));
    expect(findNowTask([tenToHalfPast], at(10, 10))?.id).toBe('a');
    expect(findNowTask([tenToHalfPast], at(10, 30))).toBeNull();
  });

  it('takes the first covering block in store order, whatever the start times', () => {
    const later = block('later', at(10, 15), at(11, 0));
    const earlier = block('earlier', at(9, 0), at(12, 0));
    expect(findNowTask([later, earlier], at(10, 20))?.id).toBe('later');
    expect(findNowTask([earlier, later], at(10, 20))?.id).toBe('earlier');
  });

  it('never matches a block of another day at the same time of day', () => {
    const yesterday = block('y', at(10, 0) - 86_400_000, at(10, 30) - 86_400_000);
    expect(findNowTask([yesterday], at(10, 10))).toBeNull();
    expect(findNowTask([], at(10, 10))).toBeNull();
  });
});

describe('useNowTask', () => {
  it('recomputes at once when the list changes and every minute after the last change', () => {
    vi.useFakeTimers({ now: at(9, 59, 30) });
    const blocks = [block('a', at(10, 0), at(10, 30))];
    const { result, rerender } = renderHook(({ list }) => useNowTask(list), { initialProps: { list: blocks } });
    expect(result.current).toBeNull();

    // 10:00:30 has passed, but nothing refreshes before the minute is up.
    act(() => vi.advanceTimersByTime(NOW_REFRESH_MS - 1));
    expect(result.current).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(result.current?.id).toBe('a');

    // A change shows its effect at once and restarts the minute.
    act(() => vi.advanceTimersByTime(30_000)); // 10:01:00
    rerender({ list: [] });
    expect(result.current).toBeNull();
    rerender({ list: blocks });
    expect(result.current?.id).toBe('a');

    // The block ends at 10:30; the refresh comes a whole minute after the last change.
    vi.setSystemTime(at(10, 30));
    act(() => vi.advanceTimersByTime(NOW_REFRESH_MS - 1));
    expect(result.current?.id).toBe('a');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBeNull();
  });

  it('stops its timer when the page goes away', () => {
    vi.useFakeTimers({ now: at(10, 0) });
    const { unmount } = renderHook(() => useNowTask([]));
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('NowCard', () => {
  it('reads "No task scheduled for now" without a task', () => {
    render(<NowCard task={null} />);
    expect(screen.getByText('NOW')).toBeTruthy();
    expect(screen.getByText('No task scheduled for now')).toBeTruthy();
  });

  it.each([
    ['line feed', 'Write\nreport', 'Write report'],
    ['CR LF and CR', 'a\r\nb\rc', 'a b c'],
    ['several breaks', 'x\n\ny', 'x  y'],
  ])('shows line breaks as spaces (%s)', (_case, content, shown) => {
    const task = block('t', at(10, 0), at(10, 30), { content }).task;
    render(<NowCard task={task} />);
    const label = screen.getByText('NOW');
    expect(label.nextElementSibling?.textContent).toBe(shown);
  });

  it('marks a goal apart from an ordinary task', () => {
    const goal = block('g', at(10, 0), at(10, 30), { isGoal: true }).task;
    const plain = block('p', at(10, 0), at(10, 30)).task;
    render(<NowCard task={goal} />);
    const goalClass = screen.getByText('task g').className;
    cleanup();
    render(<NowCard task={plain} />);
    expect(screen.getByText('task p').className).not.toBe(goalClass);
  });

  it('names a meeting only when no task is scheduled for now', () => {
    const meeting = { source: 'Work', title: 'Stand-up\ndaily', startMs: at(9, 0), endMs: at(9, 15), allDay: false, declined: false };
    render(<NowCard task={block('t', at(9, 0), at(9, 30)).task} meeting={meeting} />);
    expect(screen.queryByText(/Stand-up/)).toBeNull();
    cleanup();
    render(<NowCard task={null} meeting={meeting} />);
    const texts = [...screen.getByText('NOW').parentElement!.querySelectorAll('p')].map((p) => p.textContent);
    expect(texts).toEqual(['Stand-up daily', 'Meeting, 9 - 9:15AM']);
  });
});
