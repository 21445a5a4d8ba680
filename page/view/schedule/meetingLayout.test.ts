import { describe, expect, it } from 'vitest';
import { layoutSchedule, type Lane, type Span } from './meetingLayout';

// Times in minutes after 08:00; lanes as [left, width] in quarters of the column, or in thirds.
const span = ([from, to]: [number, number]): Span => ({ startMs: from * 60_000, endMs: to * 60_000 });
const whole: [number, number] = [0, 1];

describe('layoutSchedule', () => {
  it.each<[string, [number, number][], [number, number][], [number, number][], [number, number][]]>([
    ['nothing', [], [], [], []],
    ['a meeting alone takes the whole width', [[60, 90]], [], [whole], []],
    ['blocks alone keep the whole width, even stacked', [], [[0, 30], [10, 40]], [], [whole, whole]],
    ['a meeting and a block one after the other each take the whole width', [[60, 90]], [[90, 120]], [whole], [whole]],
    ['a block beside a meeting at its time: block left, meeting right', [[60, 90]], [[75, 105]], [[1 / 2, 1 / 2]], [[0, 1 / 2]]],
    ['two meetings at once side by side, the longer on the left', [[60, 90], [60, 120]], [], [[1 / 2, 1 / 2], [0, 1 / 2]], []],
    [
      'three meetings in a chain need two lanes: the third takes the first lane back',
      [[0, 60], [30, 90], [60, 120]],
      [],
      [[0, 1 / 2], [1 / 2, 1 / 2], [0, 1 / 2]],
      [],
    ],
    [
      'three overlapping meetings and two blocks: the blocks share the left lane',
      [[120, 180], [150, 210], [180, 240]],
      [[90, 150], [210, 270]],
      [[1 / 3, 1 / 3], [2 / 3, 1 / 3], [1 / 3, 1 / 3]],
      [[0, 1 / 3], [0, 1 / 3]],
    ],
    [
      'three meetings at once beside a block: four lanes',
      [[60, 120], [60, 90], [90, 120], [60, 120]],
      [[60, 90]],
      // Longer meetings first at an equal start.
      [[1 / 4, 1 / 4], [3 / 4, 1 / 4], [3 / 4, 1 / 4], [2 / 4, 1 / 4]],
      [[0, 1 / 4]],
    ],
    [
      'a block between two groups of meetings joins neither',
      [[0, 30], [60, 90]],
      [[30, 60], [70, 80]],
      [whole, [1 / 2, 1 / 2]],
      [whole, [0, 1 / 2]],
    ],
  ])('%s', (_name, meetings, blocks, meetingLanes, blockLanes) => {
    const layout = layoutSchedule(meetings.map(span), blocks.map(span));
    const pairs = (lanes: Lane[]) => lanes.map((l) => [l.left, l.width]);
    expect(pairs(layout.meetings)).toEqual(meetingLanes);
    expect(pairs(layout.blocks)).toEqual(blockLanes);
    // No meeting overlaps another meeting or a block in both time and width.
    const all = [
      ...meetings.map((m, i) => ({ m: span(m), lane: layout.meetings[i], meeting: true })),
      ...blocks.map((b, i) => ({ m: span(b), lane: layout.blocks[i], meeting: false })),
    ];
    for (const a of all) {
      expect(a.lane.left + a.lane.width).toBeLessThanOrEqual(1 + 1e-9);
      for (const b of all) {
        if (a === b || (!a.meeting && !b.meeting)) continue;
        const inTime = a.m.startMs < b.m.endMs && b.m.startMs < a.m.endMs;
        const inWidth = a.lane.left < b.lane.left + b.lane.width - 1e-9 && b.lane.left < a.lane.left + a.lane.width - 1e-9;
        expect(inTime && inWidth).toBe(false);
      }
    }
  });
});
