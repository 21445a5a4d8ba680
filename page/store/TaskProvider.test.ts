// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createElement, StrictMode, type ReactNode } from 'react';
import { act, cleanup, renderHook } from '@testing-library/react';
import { TaskProvider, useTaskContext } from './TaskProvider';
import { MemoryStorage } from './memoryStorage';
import { getNotificationState } from './notifications';
import { resetNotificationQueue } from './testSupport';
import { serializeList } from './persistence';
import { at, task } from './testFixtures';
import type { HostChannel, PlanMessage } from '../view/hostPlan';

function mount(storage = new MemoryStorage(), strict = false, host?: HostChannel) {
  const wrapper = ({ children }: { children: ReactNode }) => {
    const provider = createElement(TaskProvider, { storage, clock: { now: () => Date.now() }, host }, children);
    return strict ? createElement(StrictMode, null, provider) : provider;
  };
  return { storage, ...renderHook(() => useTaskContext(), { wrapper }) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(2026, 12, 14, 10));
  resetNotificationQueue();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useTaskContext', () => {
  it('fails outside a TaskProvider', () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useTaskContext())).toThrow(new Error('useTaskContext must be used within a TaskProvider'));
    quiet.mockRestore();
  });
});

describe('TaskProvider', () => {
  it('loads on mount and writes the lists and the remembered day', () => {
    const storage = new MemoryStorage();
    storage.setItem('brainDumpTasks', serializeList([task('a')]));
    const { result } = mount(storage);
    expect(result.current.brainDumpTasks.map((t) => t.id)).toEqual(['a']);
    expect(storage.entries()).toEqual({
      brainDumpTasks: serializeList([task('a')]),
      goalTasks: '[]',
      scheduledTasks: '[]',
      lastCheckDay: 'Mon Dec 14 2026',
    });
  });

  it('applies several operations called within one handler, each on the latest state', () => {
    const { result, storage } = mount();
    act(() => {
      result.current.addBrainDumpTask('one');
      result.current.addBrainDumpTask('two');
      const [first] = result.current.brainDumpTasks; // the render has not happened yet
      expect(first).toBeUndefined();
    });
    expect(result.current.brainDumpTasks.map((t) => t.content)).toEqual(['one', 'two']);
    const [one, two] = result.current.brainDumpTasks;
    act(() => {
      result.current.reorderBrainDumpTasks(one.id, two.id);
      result.current.toggleBrainDumpCompletion(one.id);
    });
    expect(result.current.brainDumpTasks.map((t) => [t.content, t.completed])).toEqual([['two', undefined], ['one', true]]);
    expect(storage.getItem('brainDumpTasks')).toBe(serializeList(result.current.brainDumpTasks));
  });

  it('keeps lists and operations the same values until they change', () => {
    const { result } = mount();
    const before = result.current;
    act(() => result.current.addBrainDumpTask('one'));
    expect(result.current.brainDumpTasks).not.toBe(before.brainDumpTasks);
    expect(result.current.goalTasks).toBe(before.goalTasks);
    expect(result.current.scheduledTasks).toBe(before.scheduledTasks);
    expect(result.current.scheduleTask).toBe(before.scheduleTask);
    const after = result.current;
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    act(() => result.current.unscheduleTask('missing'));
    expect(error).toHaveBeenCalledWith('Time block not found for instance:', 'missing');
    error.mockRestore();
    expect(result.current).toBe(after);
  });

  it('runs the day-change check every 60 s while mounted and stops it on unmount', () => {
    const storage = new MemoryStorage();
    storage.setItem('brainDumpTasks', serializeList([task('done', { completed: true }), task('open')]));
    const { result, unmount } = mount(storage);
    vi.setSystemTime(at(2026, 12, 15, 0, 0));
    act(() => vi.advanceTimersByTime(60_000));
    expect(result.current.brainDumpTasks.map((t) => t.id)).toEqual(['open']);
    expect(storage.getItem('lastCheckDay')).toBe('Tue Dec 15 2026');
    unmount();
    const setItem = vi.spyOn(storage, 'setItem');
    vi.setSystemTime(at(2026, 12, 16, 0, 0));
    vi.advanceTimersByTime(600_000);
    expect(setItem).not.toHaveBeenCalled();
    expect(storage.getItem('lastCheckDay')).toBe('Tue Dec 15 2026');
  });

  it('raises the duration confirmation 100 ms later, and not after unmount', () => {
    const { result, unmount } = mount();
    act(() => result.current.addBrainDumpTask('one'));
    act(() => result.current.scheduleTask(result.current.brainDumpTasks[0].id, at(2026, 12, 14, 9), at(2026, 12, 14, 9, 30)));
    const { instanceId } = result.current.scheduledTasks[0];
    act(() => result.current.expandTaskDuration(instanceId, at(2026, 12, 14, 10)));
    act(() => vi.advanceTimersByTime(100));
    expect(getNotificationState().notifications[0].description).toBe('Task duration has been updated');
    act(() => result.current.expandTaskDuration(instanceId, at(2026, 12, 14, 10, 30)));
    unmount();
    vi.advanceTimersByTime(1000);
    expect(getNotificationState().notifications.map((t) => t.id)).toEqual(['2']);
  });

  it('works the same under StrictMode', () => {
    const storage = new MemoryStorage();
    storage.setItem('lastCheckDay', 'Sun Dec 13 2026');
    storage.setItem('brainDumpTasks', serializeList([task('done', { completed: true })]));
    const { result } = mount(storage, true);
    expect(result.current.brainDumpTasks).toEqual([]);
    act(() => result.current.addBrainDumpTask('x'));
    expect(result.current.brainDumpTasks).toHaveLength(1);
    expect(JSON.parse(storage.getItem('brainDumpTasks')!)).toHaveLength(1);
    expect(storage.getItem('lastCheckDay')).toBe('Mon Dec 14 2026');
  });
});

describe('TaskProvider in the desktop host', () => {
  let sent: PlanMessage[];
  const host: HostChannel = { send: (m) => sent.push(m) };
  beforeEach(() => {
    sent = [];
  });
  const mountInHost = (storage = new MemoryStorage()) => mount(storage, false, host);
  const brainDump = (m: PlanMessage) => (JSON.parse(m.text) as { brainDumpTasks: { id: string }[] }).brainDumpTasks.map((t) => t.id);

  it('tells the host of the plan at start and after each change', () => {
    const { result } = mountInHost();
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ held: [false, false, false], savedAt: Date.now(), now: false });
    expect(JSON.parse(sent[0].text)).toMatchObject({ format: 'dayloft-plan', version: 1, day: 'Mon Dec 14 2026', savedAt: Date.now() });
    act(() => result.current.addBrainDumpTask('one'));
    expect(sent).toHaveLength(2);
    expect(sent[1]).toMatchObject({ held: [true, false, false], now: false });
    expect(brainDump(sent[1])).toEqual([result.current.brainDumpTasks[0].id]);
  });

  it('sends the plan to be written at once before a rollover clears it, then the cleared plan', () => {
    const storage = new MemoryStorage();
    storage.setItem('brainDumpTasks', serializeList([task('done', { completed: true }), task('open')]));
    mountInHost(storage);
    vi.setSystemTime(at(2026, 12, 15, 0, 0));
    act(() => vi.advanceTimersByTime(60_000));
    expect(sent.map((m) => [brainDump(m), m.now, (JSON.parse(m.text) as { day: string }).day])).toEqual([
      [['done', 'open'], false, 'Mon Dec 14 2026'],
      [['done', 'open'], true, 'Mon Dec 14 2026'],
      [['open'], false, 'Tue Dec 15 2026'],
    ]);
    // The plan was sent before anything was cleared from storage.
    expect(storage.getItem('brainDumpTasks')).toBe(serializeList([task('open')]));
  });

  it('sends nothing after unmount', () => {
    const { unmount } = mountInHost();
    unmount();
    vi.setSystemTime(at(2026, 12, 15, 0, 0));
    vi.advanceTimersByTime(600_000);
    expect(sent).toHaveLength(1);
  });
});
