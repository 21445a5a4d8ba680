import { describe, expect, it, vi } from 'vitest';
import { options } from 'preact';
import { PlannerPointerSensor } from './PlannerDndContext';
import { pageEdgeScroller } from './edgeAutoScroll';
import { dragSession } from './dragSession';

/** A press on a fresh element, handled by our pointer sensor with a 10 px activation distance. */
function pressOnTarget(handlers: { onStart(): void; onMove(): void }) {
  const target = document.createElement('div');
  document.body.append(target);
  const event = new MouseEvent('pointerdown', { clientX: 10, clientY: 10, bubbles: true });
  Object.defineProperty(event, 'target', { value: target });
  const sensor = new PlannerPointerSensor({
    active: 'row',
    activeNode: { node: { current: target }, activatorNode: { current: null }, data: { current: {} } },
    event,
    context: { current: {} },
    options: { activationConstraint: { distance: 10 } },
    onEnd: vi.fn(),
    onCancel: vi.fn(),
    onAbort: vi.fn(),
    onPending: vi.fn(),
    ...handlers,
  } as never);
  return { sensor: sensor as unknown as { detach(): void }, target };
}

const moveTo = (clientY: number) => document.dispatchEvent(new MouseEvent('pointermove', { clientX: 10, clientY }));

// Each move of a drag is drawn, and its target settled, before the next
// event: the sensor wraps the callbacks the drag context hands it.
describe('PlannerPointerSensor', () => {
  it('handles every pointer move of a press through its own handler', () => {
    // While our handler runs, the renders and effects a move causes are held
    // to be run before it returns, not after the next paint.
    const afterPaint = options.requestAnimationFrame;
    const settling: boolean[] = [];
    const onMove = vi.fn(() => settling.push(options.requestAnimationFrame !== afterPaint));
    const onStart = vi.fn(() => settling.push(options.requestAnimationFrame !== afterPaint));
    const { sensor, target } = pressOnTarget({ onStart, onMove });
    moveTo(30);
    moveTo(40);
    expect(onStart).toHaveBeenCalledTimes(1);
    expect(onMove).toHaveBeenCalledTimes(1);
    expect(settling).toEqual([true, true]);
    expect(options.requestAnimationFrame).toBe(afterPaint);
    sensor.detach();
    target.remove();
  });

  it('steers the edge scrolling with the moves of a drag, from its start to its end', () => {
    const follow = vi.spyOn(pageEdgeScroller, 'follow').mockImplementation(() => {});
    try {
      // The drag starts on the move that passes the activation distance (to
      // 30); the moves after it steer, until the drag ends.
      const { sensor, target } = pressOnTarget({ onStart: () => dragSession.start({ id: 'row' }), onMove: vi.fn() });
      moveTo(15);
      moveTo(30);
      moveTo(40);
      moveTo(45);
      dragSession.end();
      moveTo(50);
      expect(follow.mock.calls).toEqual([[40], [45]]);
      sensor.detach();
      target.remove();
    } finally {
      follow.mockRestore();
    }
  });
});
