import { describe, expect, it, vi } from 'vitest';
import { PointerSensor } from '@dnd-kit/core';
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

// The pointer sensor's move handler is private to dnd-kit; our sensor replaces
// it so that each move is drawn before the next event. These fail when an
// update of dnd-kit renames or stops binding that handler.
describe('PlannerPointerSensor', () => {
  it('finds the move handler it replaces on dnd-kit\'s pointer sensor', () => {
    expect(typeof (PointerSensor.prototype as unknown as { handleMove?: unknown }).handleMove).toBe('function');
  });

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
      // The drag starts on the move that passes the activation distance.
      const { sensor, target } = pressOnTarget({ onStart: () => dragSession.start({ id: 'row' }), onMove: vi.fn() });
      moveTo(15);
      moveTo(30);
      moveTo(40);
      dragSession.end();
      moveTo(50);
      expect(follow.mock.calls).toEqual([[30], [40]]);
      sensor.detach();
      target.remove();
    } finally {
      follow.mockRestore();
    }
  });
});
