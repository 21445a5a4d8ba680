import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { DropPreview, type DropPreviewProps } from './DropPreview';
import { buildTimeSlots } from './geometry';
import styles from './TimeBlockView.module.css';

const base: DropPreviewProps = {
  draggingBlockId: null,
  draggingBlockDuration: null,
  timeSlots: buildTimeSlots(),
  activeDroppableId: 'time-10-15',
  hourHeight: 60,
  draggingTaskContent: 'Write report',
  day: new Date(2026, 2, 10),
};

const preview = () => screen.queryByTestId('drop-preview');

afterEach(cleanup);

describe('DropPreview', () => {
  it.each([
    ['a list task over 10:15', {}, '135px', '30px', 'Write report', null],
    ['a list task over 19:45', { activeDroppableId: 'time-19-45' }, '690px', '30px', 'Write report', null],
    ['a 90-minute block over 19:00', { draggingBlockId: 'x-1', draggingBlockDuration: 90, activeDroppableId: 'time-19-0' }, '630px', '90px', 'Write report', '6:30 - 8PM'],
    ['a 45-minute block over 11:30', { draggingBlockId: 'x-1', draggingBlockDuration: 45, activeDroppableId: 'time-11-30' }, '210px', '45px', 'Write report', '11:30AM - 12:15PM'],
    ['a block of unknown length', { draggingBlockId: 'x-1', draggingBlockDuration: null }, '135px', '30px', 'Write report', null],
    ['a block of length 0', { draggingBlockId: 'x-1', draggingBlockDuration: 0 }, '135px', '30px', 'Write report', null],
    ['a block without text', { draggingBlockId: 'x-1', draggingTaskContent: null }, '135px', '30px', 'Moving task...', null],
    ['a task without text', { draggingTaskContent: '' }, '135px', '30px', 'New task', null],
  ])('%s', (_n, props, top, height, text, range) => {
    render(<DropPreview {...base} {...props} />);
    const el = preview()!;
    expect([el.style.top, el.style.height, el.style.zIndex]).toEqual([top, height, '30']);
    expect(el.querySelector(`.${styles.text}`)!.textContent).toBe(text);
    expect(el.querySelector(`.${styles.secondRow}`)?.textContent ?? null).toBe(range);
    expect(el.className).not.toContain(styles.goal);
  });

  it.each([
    ['no target', { activeDroppableId: null }],
    ['a list row as target', { activeDroppableId: '3f0c1e2a-0000-4000-8000-000000000000' }],
  ])('draws nothing with %s', (_n, props) => {
    render(<DropPreview {...base} {...props} />);
    expect(preview()).toBeNull();
  });

  it('shows two lines for an hour and three from 75 minutes', () => {
    const { rerender } = render(<DropPreview {...base} draggingBlockId="x" draggingBlockDuration={60} />);
    expect(preview()!.querySelector(`.${styles.text}`)!.className).toContain(styles.clamp2);
    rerender(<DropPreview {...base} draggingBlockId="x" draggingBlockDuration={75} />);
    expect(preview()!.querySelector(`.${styles.text}`)!.className).toContain(styles.clamp3);
  });
});
