import { describe, expect, it } from 'vitest';
import { BLOCK_MOST, BLOCK_SHARE, MEETING_MIN, layoutSchedule, type BlockSpan, type Span } from './meetingLayout';

// The schedule's 170 px column. Times in minutes after 08:00; a block is
// [from, to] or [from, to, need]; a lane is [left, width] in px, a meeting's
// with "m" when it is collapsed to a marker, and a block keeping the whole
// width is null.
const W = 170;
type Lane = [number, number] | [number, number, 'm'];
const span = ([from, to]: readonly number[]): Span => ({ startMs: from * 60_000, endMs: to * 60_000 });
const block = ([from, to, need = 60]: readonly number[]): BlockSpan => ({ ...span([from, to]), need });
const whole: Lane = [0, W];
const third = W / 3;

interface Case {
  name: string;
  meetings: number[][];
  blocks: number[][];
  meetingLanes: Lane[];
  blockLanes: ([number, number] | null)[];
}

const cases: Case[] = [
  { name: 'nothing', meetings: [], blocks: [], meetingLanes: [], blockLanes: [] },
  { name: 'a meeting alone takes the whole width', meetings: [[60, 90]], blocks: [], meetingLanes: [whole], blockLanes: [] },
  { name: 'blocks alone keep the whole width, even stacked', meetings: [], blocks: [[0, 30], [10, 40]], meetingLanes: [], blockLanes: [null, null] },
  {
    name: 'a meeting and a block one after the other each take the whole width',
    meetings: [[60, 90]],
    blocks: [[90, 120]],
    meetingLanes: [whole],
    blockLanes: [null],
  },
  {
    name: 'a block beside one meeting keeps its share of the column, the meeting the rest',
    meetings: [[60, 90]],
    blocks: [[75, 105]],
    meetingLanes: [[107, 63]],
    blockLanes: [[0, 105]],
  },
  {
    name: 'a block whose range needs more than its share gets it',
    meetings: [[60, 90]],
    blocks: [[60, 120, 112]],
    meetingLanes: [[114, 56]],
    blockLanes: [[0, 112]],
  },
  {
    name: 'two meetings beside a block have no room for their titles: markers, the block takes the rest',
    meetings: [[60, 120], [75, 120]],
    blocks: [[60, 120]],
    meetingLanes: [[142, 14, 'm'], [156, 14, 'm']],
    blockLanes: [[0, 140]],
  },
  {
    name: 'three meetings beside a block: three markers',
    meetings: [[60, 120], [75, 120], [90, 150]],
    blocks: [[60, 120]],
    meetingLanes: [[128, 14, 'm'], [142, 14, 'm'], [156, 14, 'm']],
    blockLanes: [[0, 126]],
  },
  {
    name: 'a block’s need is honoured up to most of the column, the meeting then a marker',
    meetings: [[60, 90]],
    blocks: [[60, 90, 160]],
    meetingLanes: [[156, 14, 'm']],
    blockLanes: [[0, 154]],
  },
  {
    name: 'twenty meetings at once beside a block: thinner markers, the block keeps its share',
    meetings: Array.from({ length: 20 }, () => [60, 90]),
    blocks: [[60, 90]],
    meetingLanes: Array.from({ length: 20 }, (_, i): Lane => [110 + 3 * i, 3, 'm']),
    blockLanes: [[0, 108]],
  },
  {
    name: 'three meetings at once without a block share the width and show their titles',
    meetings: [[60, 120], [60, 90], [90, 120], [60, 120]],
    blocks: [],
    // Longer meetings first at an equal start; the third takes a lane freed at its start.
    meetingLanes: [[0, third], [2 * third, third], [2 * third, third], [third, third]],
    blockLanes: [],
  },
  {
    name: 'four meetings at once without a block are too narrow for titles: markers in their lanes',
    meetings: [[0, 60], [0, 60], [0, 60], [0, 60]],
    blocks: [],
    meetingLanes: [0, 1, 2, 3].map((i): Lane => [i * (W / 4), W / 4, 'm']),
    blockLanes: [],
  },
  {
    name: 'three meetings in a chain need two lanes: the third takes the first lane back',
    meetings: [[0, 60], [30, 90], [60, 120]],
    blocks: [],
    meetingLanes: [[0, W / 2], [W / 2, W / 2], [0, W / 2]],
    blockLanes: [],
  },
  {
    name: 'blocks of one group share the block lane, at the widest need among them',
    meetings: [[120, 180]],
    blocks: [[90, 150, 60], [150, 210, 110]],
    meetingLanes: [[112, 58]],
    blockLanes: [[0, 110], [0, 110]],
  },
  {
    name: 'a block between two groups of meetings joins neither',
    meetings: [[0, 30], [60, 90]],
    blocks: [[30, 60], [70, 80]],
    meetingLanes: [whole, [107, 63]],
    blockLanes: [null, [0, 105]],
  },
];

describe('layoutSchedule', () => {
  it.each(cases)('$name', ({ meetings, blocks, meetingLanes, blockLanes }) => {
    const blockSpans = blocks.map(block);
    const layout = layoutSchedule(meetings.map(span), blockSpans, W);
    expect(layout.meetings.map((l): Lane => (l.collapsed ? [l.left, l.width, 'm'] : [l.left, l.width]))).toEqual(meetingLanes);
    expect(layout.blocks.map((l) => (l ? [l.left, l.width] : null))).toEqual(blockLanes);

    // What holds on every row: a meeting that shows its title has a word's
    // room; a block beside meetings keeps its share, and its need as far as
    // most of the column allows; no meeting covers another or a block; and
    // beside a block, every marker has some width.
    for (const lane of layout.meetings) if (!lane.collapsed) expect(lane.width).toBeGreaterThanOrEqual(MEETING_MIN);
    layout.blocks.forEach((lane, i) => {
      if (!lane) return;
      expect(lane.width).toBeGreaterThanOrEqual(Math.min(Math.max(blockSpans[i].need, Math.round(W * BLOCK_SHARE)), W * BLOCK_MOST));
    });
    const all = [
      ...meetings.map((m, i) => ({ m: span(m), lane: layout.meetings[i], meeting: true })),
      ...blocks.map((b, i) => ({ m: span(b), lane: layout.blocks[i] ?? { left: 0, width: W }, meeting: false })),
    ];
    for (const a of all) {
      expect(a.lane.width).toBeGreaterThan(0);
      for (const b of all) {
        if (a === b || (!a.meeting && !b.meeting)) continue;
        const inTime = a.m.startMs < b.m.endMs && b.m.startMs < a.m.endMs;
        const inWidth = a.lane.left < b.lane.left + b.lane.width - 1e-9 && b.lane.left < a.lane.left + a.lane.width - 1e-9;
        expect(inTime && inWidth).toBe(false);
      }
    }
  });
});
