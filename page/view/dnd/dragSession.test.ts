import { afterEach, describe, expect, it, vi } from 'vitest';
import { RESTING, dragSession, type DragSession, type ItemLook } from './dragSession';
import { dragEdgeScroll, pageEdgeScroller } from './edgeAutoScroll';

const row = { id: 'a', data: { source: 'braindump', taskId: 'a', content: 'A' } };
const session = (y: number, over: string | null = null): DragSession => ({
  item: row,
  moved: { x: 0, y },
  over: over === null ? null : { id: over, data: { timeBlockId: over } },
  at: { left: 0, top: y, width: 200, height: 16 },
  grab: { x: 0, y: 0 },
});
const looks = (entries: Record<string, Partial<ItemLook>>) =>
  new Map(Object.entries(entries).map(([id, look]) => [id, { ...RESTING, ...look }]));

afterEach(() => dragSession.end());

describe('dragSession', () => {
  it('tells its listeners of each new session and of the end, once', () => {
    const seen: (string | null)[] = [];
    const unsubscribe = dragSession.subscribe((s) => seen.push(s ? `${s.moved.y} over ${s.over?.id ?? '-'}` : null));
    const first = session(0);
    dragSession.update(first);
    dragSession.update(first);
    dragSession.update(session(25, 'time-9-0'));
    dragSession.end();
    dragSession.end();
    unsubscribe();
    dragSession.update(session(50));
    expect(seen).toEqual(['0 over -', '25 over time-9-0', null]);
  });

  it('tells each item only of changes to its own look', () => {
    const told: string[] = [];
    const stops = ['a', 'b', 'c'].map((id) => dragSession.subscribeLook(id, () => told.push(id)));
    const step = (entries: Record<string, Partial<ItemLook>>) => {
      told.length = 0;
      dragSession.update(session(0), looks(entries));
      return [...told].sort();
    };
    expect(step({ a: { dragging: true } })).toEqual(['a']);
    // b makes room; a's look is unchanged though given anew.
    expect(step({ a: { dragging: true }, b: { y: 24 } })).toEqual(['b']);
    expect(step({ a: { dragging: true, y: 5 }, b: { y: 24 } })).toEqual(['a']);
    expect(step({ a: { dragging: true, y: 5 }, b: { y: 24 } })).toEqual([]);
    expect(step({ a: { dragging: true, y: 30 }, b: { y: 24 }, c: { y: 24 } })).toEqual(['a', 'c']);
    expect(dragSession.lookOf('c')).toEqual({ dragging: false, x: 0, y: 24 });
    told.length = 0;
    dragSession.end();
    expect([...told].sort()).toEqual(['a', 'b', 'c']);
    expect(['a', 'b', 'c', 'never-seen'].map((id) => dragSession.lookOf(id))).toEqual(Array(4).fill(RESTING));
    // An item that stopped listening is not told; the others still are.
    stops[0]();
    told.length = 0;
    dragSession.update(session(0), looks({ a: { dragging: true }, b: { y: 24 } }));
    expect(told).toEqual(['b']);
    stops.slice(1).forEach((stop) => stop());
  });

  it('is what the edge scrolling asks: it follows the pointer only while a drag runs', () => {
    const follow = vi.spyOn(pageEdgeScroller, 'follow').mockImplementation(() => {});
    try {
      dragEdgeScroll.follow(5);
      dragSession.update(session(0));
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
