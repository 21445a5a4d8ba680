import { describe, expect, it, vi } from 'vitest';
import { PointerSensor } from '@dnd-kit/core';

const flushSync = vi.hoisted(() => vi.fn((fn: () => void) => fn()));
vi.mock('react-dom', async (original) => ({ ...(await original<typeof import('react-dom')>()), flushSync }));

const { PlannerPointerSensor } = await import('./PlannerDndContext');

// The pointer sensor's move handler is private to dnd-kit; our sensor replaces
// it so that each move is drawn before the next event. These fail when an
// update of dnd-kit renames or stops binding that handler.
describe('PlannerPointerSensor', () => {
  it('finds the move handler it replaces on dnd-kit\'s pointer sensor', () => {
    expect(typeof (PointerSensor.prototype as unknown as { handleMove?: unknown }).handleMove).toBe('function');
  });

  it('handles every pointer move of a press through its own handler', () => {
    const onMove = vi.fn();
    const onStart = vi.fn();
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
      onStart,
      onMove,
      onEnd: vi.fn(),
      onCancel: vi.fn(),
      onAbort: vi.fn(),
      onPending: vi.fn(),
    } as never);
    document.dispatchEvent(new MouseEvent('pointermove', { clientX: 10, clientY: 30 }));
    document.dispatchEvent(new MouseEvent('pointermove', { clientX: 10, clientY: 40 }));
    expect(flushSync).toHaveBeenCalledTimes(2);
    expect(onStart).toHaveBeenCalled();
    (sensor as unknown as { detach(): void }).detach();
    target.remove();
  });
});
