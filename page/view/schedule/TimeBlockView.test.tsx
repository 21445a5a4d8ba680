import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { DragLayer } from '../dnd/PlannerDndContext';
import type { TimeBlock } from '../../store/types';
import { TimeBlockView } from './TimeBlockView';
import { resizeState } from './resizeState';
import styles from './TimeBlockView.module.css';
import { timeBlock } from '../testSupport';

const at = (h: number, m: number) => new Date(2026, 2, 10, h, m).getTime();

function renderBlocks(...blocks: TimeBlock[]) {
  const onRemove = vi.fn();
  const onResize = vi.fn();
  render(
    <DragLayer onDrop={vi.fn()}>
      {blocks.map((b) => (
        <TimeBlockView key={b.instanceId} timeBlock={b} hourHeight={60} onRemove={onRemove} onResize={onResize} />
      ))}
    </DragLayer>,
  );
  return { onRemove, onResize };
}

const card = (id = 'a-1') => document.querySelector<HTMLElement>(`[data-instance-id="${id}"]`)!;
const text = (id = 'a-1') => card(id).querySelector<HTMLElement>(`.${styles.text}`)!;
const secondRow = (id = 'a-1') => card(id).querySelector<HTMLElement>(`.${styles.secondRow}`)!;
const dragArea = (id = 'a-1') => card(id).querySelector<HTMLElement>(`.${styles.dragArea}`)!;
const handle = (id = 'a-1') => card(id).querySelector<HTMLElement>('[data-testid="resize-handle"]')!;

// jsdom lays nothing out: every card's top edge is at 0, so clientY is the offset below the top.
function press(id = 'a-1') {
  fireEvent.mouseDown(handle(id), { button: 0 });
}
const move = (y: number) => fireEvent.pointerMove(document, { clientY: y });
const release = () => fireEvent.pointerUp(document);

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  resizeState.stop();
});

describe('TimeBlockView content', () => {
  it.each([
    [30, styles.oneLine, ''],
    [45, styles.oneLine, '9 - 9:45AM'],
    [60, styles.clamp2, '9 - 10AM'],
    [75, styles.clamp3, '9 - 10:15AM'],
    [180, styles.clamp3, '9AM - 12PM'],
  ])('a %i-minute block', (minutes, lines, range) => {
    renderBlocks(timeBlock('a', at(9, 0), at(9, 0) + minutes * 60_000));
    expect(text().className).toContain(lines);
    expect(secondRow().textContent).toBe(range);
    expect(card().style.height).toBe(`${minutes}px`);
    expect(dragArea().style.height).toBe(`${minutes - 10}px`);
  });

  it('draws goals green and completed text struck through', () => {
    renderBlocks(
      timeBlock('a', at(9, 0), at(9, 30), { isGoal: true }),
      timeBlock('b', at(10, 0), at(10, 30), { completed: true }),
      // Stored data may hold other values; only the boolean true is done.
      timeBlock('c', at(11, 0), at(11, 30), { completed: 'true' as never }),
    );
    expect(card('a-1').className).toContain(styles.goal);
    expect(card('b-1').className).not.toContain(styles.goal);
    expect(text('b-1').className).toContain(styles.done);
    expect(text('a-1').className).not.toContain(styles.done);
    expect(text('c-1').className).not.toContain(styles.done);
  });

  it('places a record without date-times by its milliseconds', () => {
    const b = { ...timeBlock('a', at(9, 15), at(10, 0)) } as Partial<TimeBlock>;
    delete b.startTime;
    delete b.endTime;
    renderBlocks(b as TimeBlock);
    expect([card().style.top, card().style.height]).toEqual(['75px', '45px']);
  });

  it('calls onRemove with the instance id from the cross button, and whether a pointer pressed it', () => {
    const { onRemove } = renderBlocks(timeBlock('a', at(9, 0), at(9, 30)));
    const cross = screen.getByRole('button', { name: 'Remove from schedule' });
    fireEvent.click(cross, { detail: 1 });
    // A click from Enter or Space has no click count.
    fireEvent.click(cross, { detail: 0 });
    expect(onRemove.mock.calls).toEqual([
      ['a-1', true],
      ['a-1', false],
    ]);
  });
});

describe('TimeBlockView dragging', () => {
  // Not a button: a button's children are presentational, and WebKit's
  // accessibility tree would drop the block's remove control.
  it('is a focusable group described as draggable that keeps its remove control, and is picked up with Space', () => {
    renderBlocks(timeBlock('a', at(9, 0), at(10, 0)));
    const area = dragArea();
    expect([area.getAttribute('role'), area.tabIndex, area.getAttribute('aria-roledescription'), area.hasAttribute('aria-pressed')]).toEqual([
      'group',
      0,
      'draggable time block',
      false,
    ]);
    expect(screen.getByRole('group', { name: 'task a, 9 - 10AM' })).toBe(area);
    expect(within(area).getByRole('button', { name: 'Remove from schedule' })).toBeTruthy();
    act(() => area.focus());
    fireEvent.keyDown(area, { code: 'Space', key: ' ' });
    expect(card().className).toContain(styles.hidden);
  });
});

describe('TimeBlockView resizing', () => {
  it.each([
    ['37 px gives 09:30', 37, 30, at(9, 30)],
    ['37.5 px gives 09:45', 37.5, 45, at(9, 45)],
    ['above the top keeps 30 min', -20, 30, at(9, 30)],
    ['far below gives whole quarters', 128, 135, at(11, 15)],
  ])('%s', (_n, y, height, end) => {
    const { onResize } = renderBlocks(timeBlock('a', at(9, 0), at(10, 0)));
    press();
    move(y);
    expect(card().style.height).toBe(`${height}px`);
    release();
    expect(onResize).toHaveBeenCalledWith('a-1', end);
  });

  it('never passes 20:00 on the block day', () => {
    const { onResize } = renderBlocks(timeBlock('a', at(19, 0), at(19, 30)));
    press();
    move(70);
    expect(card().style.height).toBe('60px');
    move(5000);
    expect(secondRow().textContent).toBe('7 - 8PM60 min');
    release();
    expect(onResize).toHaveBeenCalledWith('a-1', at(20, 0));
  });

  it('shows the live range and a "min" badge while resizing, then drops them', () => {
    renderBlocks(timeBlock('a', at(9, 0), at(9, 30)));
    press();
    expect(card().style.zIndex).toBe('110');
    expect(card().className).toContain(styles.resizing);
    move(45);
    expect(secondRow().textContent).toBe('9 - 9:45AM45 min');
    expect(text().className).toContain(styles.oneLine);
    move(75);
    expect(text().className).toContain(styles.clamp3);
    release();
    expect(secondRow().querySelector(`.${styles.badge}`)).toBeNull();
    expect(card().style.zIndex).toBe('10');
  });

  it('commits nothing for a press without movement or an unchanged end', () => {
    const { onResize } = renderBlocks(timeBlock('a', at(9, 0), at(10, 0)));
    press();
    release();
    press();
    move(62);
    release();
    expect(onResize).not.toHaveBeenCalled();
    expect(card().style.height).toBe('60px');
  });

  it('shows the stored end at once after a release the store did not take', () => {
    const { onResize } = renderBlocks(timeBlock('a', at(9, 0), at(9, 30)));
    press();
    move(90);
    expect(card().style.height).toBe('90px');
    release();
    expect(onResize).toHaveBeenCalledWith('a-1', at(10, 30));
    expect(card().style.height).toBe('30px');
  });

  it('resizes one block at a time and disables dragging of every block meanwhile', () => {
    const { onResize } = renderBlocks(timeBlock('a', at(9, 0), at(9, 30)), timeBlock('b', at(11, 0), at(11, 30)));
    expect(dragArea('b-1').getAttribute('aria-disabled')).toBe('false');
    press('a-1');
    expect(dragArea('a-1').getAttribute('aria-disabled')).toBe('true');
    expect(dragArea('b-1').getAttribute('aria-disabled')).toBe('true');
    move(60);
    expect(card('b-1').style.height).toBe('30px');
    release();
    expect(onResize).toHaveBeenCalledTimes(1);
    expect(onResize).toHaveBeenCalledWith('a-1', at(10, 0));
    expect(dragArea('b-1').getAttribute('aria-disabled')).toBe('false');
  });

  it('ignores moves and releases when no resize is in progress', () => {
    const { onResize } = renderBlocks(timeBlock('a', at(9, 0), at(9, 30)));
    move(90);
    release();
    expect(card().style.height).toBe('30px');
    expect(onResize).not.toHaveBeenCalled();
  });
});
