import { describe, expect, it } from 'vitest';
import { formatTimeRange } from './formatTimeRange';
import { previewLayout } from './DropPreview';
import { buildTimeSlots } from './geometry';
import { resizeStep } from './resize';
import { blocksInDrawingOrder, presentLineOffset } from './DailySchedule';
import type { TimeBlock } from '../../store/types';

// The view project runs in Europe/Berlin: 29 March 2026 loses 02:00-03:00, 25 October 2026 repeats 02:00-03:00.

describe('formatTimeRange', () => {
  it.each([
    [9, 0, 9, 30, '9 - 9:30AM'],
    [11, 45, 12, 15, '11:45AM - 12:15PM'],
    [12, 0, 13, 0, '12 - 1PM'],
    [13, 15, 14, 0, '1:15 - 2PM'],
    [18, 30, 20, 0, '6:30 - 8PM'],
    [0, 5, 0, 45, '12:05 - 12:45AM'],
    [8, 0, 20, 0, '8AM - 8PM'],
  ])('%i:%i to %i:%i reads %s', (sh, sm, eh, em, text) => {
    expect(formatTimeRange({ hour: sh, minute: sm }, { hour: eh, minute: em })).toBe(text);
  });
});

describe('time slots', () => {
  it('are the 49 quarters from time-8-0 to time-20-0', () => {
    const slots = buildTimeSlots();
    expect(slots).toHaveLength(49);
    expect(slots[0]).toEqual({ id: 'time-8-0', hour: 8, minute: 0 });
    expect(slots[21]).toEqual({ id: 'time-13-15', hour: 13, minute: 15 });
    expect(slots[48]).toEqual({ id: 'time-20-0', hour: 20, minute: 0 });
    expect(slots.some((s) => s.id === 'time-20-15')).toBe(false);
  });
});

describe('drop preview layout', () => {
  const slot = (hour: number, minute: number) => ({ id: `time-${hour}-${minute}`, hour, minute });
  it.each([
    ['task over 10:15', slot(10, 15), 30, 135, 30, '10:15', '10:45'],
    ['task over 19:45', slot(19, 45), 30, 690, 30, '19:30', '20:00'],
    ['task over 20:00', slot(20, 0), 30, 690, 30, '19:30', '20:00'],
    ['task over 8:00', slot(8, 0), 30, 0, 30, '8:00', '8:30'],
    ['90-min block over 19:00', slot(19, 0), 90, 630, 90, '18:30', '20:00'],
    ['45-min block over 11:30', slot(11, 30), 45, 210, 45, '11:30', '12:15'],
    ['50-min block rounds up to four quarters', slot(9, 0), 50, 60, 60, '9:00', '9:50'],
    ['13-hour block is cut to the grid', slot(8, 0), 780, 0, 720, '7:00', '20:00'],
  ])('%s', (_n, s, minutes, top, height, start, end) => {
    const l = previewLayout(s, minutes, 60, new Date(2026, 2, 10, 13, 37));
    expect(l.top).toBe(top);
    expect(l.height).toBe(height);
    expect(`${l.start.hour}:${String(l.start.minute).padStart(2, '0')}`).toBe(start);
    expect(`${l.end.hour}:${String(l.end.minute).padStart(2, '0')}`).toBe(end);
  });
});

describe('resizeStep', () => {
  const at = (d: number, h: number, m: number) => new Date(2026, 2, d, h, m).getTime();
  const mins = (ms: number) => ms / 60_000;
  it.each([
    ['37 px below a 09:00 top rounds down to 30 min', at(10, 9, 0), 37, 30, at(10, 9, 30)],
    ['37.5 px rounds half up to 45 min', at(10, 9, 0), 37.5, 45, at(10, 9, 45)],
    ['pointer above the top keeps 30 min', at(10, 9, 0), -50, 30, at(10, 9, 30)],
    ['67 px gives 60 min', at(10, 9, 0), 67, 60, at(10, 10, 0)],
    ['19:00 block with the pointer 70 px down stops at 20:00', at(10, 19, 0), 70, 60, at(10, 20, 0)],
    ['19:00 block with the pointer far down stops at 20:00', at(10, 19, 0), 900, 60, at(10, 20, 0)],
    ['19:30 block stays 30 min', at(10, 19, 30), 5, 30, at(10, 20, 0)],
    ['19:30 block stays 30 min when pulled down', at(10, 19, 30), 400, 30, at(10, 20, 0)],
    ['spring-forward day: 20:00 limit of that day', at(29, 18, 0), 500, 120, at(29, 20, 0)],
  ])('%s', (_n, start, offset, height, end) => {
    const step = resizeStep(start, offset, 60);
    expect(step.height).toBe(height);
    expect(step.previewEndMs).toBe(end);
    expect(mins(step.previewEndMs - start)).toBe(height);
  });

  it('limit is 20:00 on the block own day on the fall-back day', () => {
    const start = new Date(2026, 9, 25, 17, 0).getTime();
    expect(resizeStep(start, 999, 60).previewEndMs).toBe(new Date(2026, 9, 25, 20, 0).getTime());
  });
});

describe('present-time line', () => {
  const day = new Date(2026, 2, 10, 0, 30);
  it.each([
    [7, 59, null],
    [8, 0, 0],
    [10, 20, 140],
    [20, 0, 720],
    [20, 1, null],
  ])('at %i:%i', (h, m, top) => {
    expect(presentLineOffset(new Date(2026, 2, 10, h, m, 42), day, 60)).toBe(top);
  });
  it('is hidden on another day', () => {
    expect(presentLineOffset(new Date(2026, 2, 11, 10, 0), day, 60)).toBeNull();
  });
  it('follows the local clock on the spring-forward day', () => {
    expect(presentLineOffset(new Date(2026, 2, 29, 9, 0), new Date(2026, 2, 29), 60)).toBe(60);
  });
});

describe('blocks in drawing order', () => {
  const t = (h: number, m = 0, d = 10) => new Date(2026, 2, d, h, m).getTime();
  const b = (id: string, s: number, e: number) =>
    ({ instanceId: id, startTimeMs: s, endTimeMs: e, startTime: new Date(s), endTime: new Date(e), task: { id, content: id, createdAtMs: 0, duration: 1, instanceId: id } }) as TimeBlock;
  const blocks = [b('late', t(15), t(16)), b('now', t(9), t(11)), b('same1', t(9), t(9, 30)), b('early', t(8), t(8, 30)), b('tomorrow', t(8, 0, 11), t(9, 0, 11))];
  const ids = (nowMs: number) => blocksInDrawingOrder(blocks, new Date(2026, 2, 10, 12), nowMs).map((x) => x.instanceId);
  it('orders the day by start, keeps store order on equal starts and draws blocks holding now last', () => {
    expect(ids(t(10))).toEqual(['early', 'same1', 'late', 'now']);
  });
  it('puts a block back in start order once now has left it', () => {
    expect(ids(t(11))).toEqual(['early', 'now', 'same1', 'late']);
  });
  it('treats the end as outside the block and the start as inside', () => {
    expect(ids(t(8))).toEqual(['now', 'same1', 'late', 'early']);
    expect(ids(t(8, 30))).toEqual(['early', 'now', 'same1', 'late']);
  });
  it.each([
    ['of another day is drawn too', 'tomorrow', ['early', 'same1', 'late', 'tomorrow', 'now']],
    ['of the day is drawn once', 'same1', ['early', 'same1', 'late', 'now']],
    ['that no longer exists adds nothing', 'gone', ['early', 'same1', 'late', 'now']],
  ])('a dragged block %s', (_name, dragged, expected) => {
    expect(blocksInDrawingOrder(blocks, new Date(2026, 2, 10, 12), t(10), dragged).map((x) => x.instanceId)).toEqual(expected);
  });
});
