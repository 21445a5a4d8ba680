import { afterEach, describe, expect, it, vi } from 'vitest';
import { dragSession, type DragSession } from './dragSession';
import { dragEdgeScroll, pageEdgeScroller } from './edgeAutoScroll';

const row = { id: 'a', data: { source: 'braindump', taskId: 'a', content: 'A' } };
const slot = (id: string) => ({ id, data: { timeBlockId: id } });

afterEach(() => dragSession.end());

describe('dragSession', () => {
  it('tells its listeners of a start, each change of target and the end; a target repeated or given without a drag is no change', () => {
    const seen: (DragSession | null)[] = [];
    const unsubscribe = dragSession.subscribe((s) => seen.push(s));
    dragSession.over(slot('time-9-0')); // no drag yet
    dragSession.start(row);
    dragSession.over(slot('time-9-0'));
    dragSession.over(slot('time-9-0'));
    dragSession.over(null);
    dragSession.end();
    dragSession.end();
    unsubscribe();
    expect(seen.map((s) => (s ? `${String(s.item.id)} over ${s.over ? String(s.over.id) : '-'}` : 'none'))).toEqual([
      'a over -',
      'a over time-9-0',
      'a over -',
      'none',
    ]);
  });

  it('is what the edge scrolling asks: it follows the pointer only while a drag runs', () => {
    const follow = vi.spyOn(pageEdgeScroller, 'follow').mockImplementation(() => {});
    try {
      dragEdgeScroll.follow(5);
      dragSession.start(row);
      expect(dragSession.running()).toBe(true);
      dragEdgeScroll.follow(6);
      dragSession.end();
      expect(dragSession.running()).toBe(false);
      dragEdgeScroll.follow(7);
      expect(follow.mock.calls).toEqual([[6]]);
    } finally {
      follow.mockRestore();
    }
  });
});
