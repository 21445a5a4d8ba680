// How meetings and time blocks share the width of the schedule's column.
//
// The column is narrow (170 px in the page's 240), so nothing is layered over
// a meeting's text: where meetings and blocks overlap in time, they stand side
// by side, as in a calendar's day view. Items that overlap, directly or
// through others, form a group; within a group that has meetings, the blocks
// keep one lane on the left (blocks among themselves keep their stacking, as
// they have without meetings: the one holding the present moment on top), and
// the meetings take as many lanes to its right as are needed for none of them
// to cover another. A block that shares its time with no meeting keeps the
// whole width, and so does a meeting alone, so the usual day without overlaps
// looks as before.
//
// The user's own block is what the schedule is for; meetings are context. So
// the block's lane is never narrower than what its text needs (its time range
// whole, its first word whole: each block says how much that is) nor than
// BLOCK_SHARE of the column, and the meetings share what is left. When that
// leaves a meeting's lane too narrow for its title to say anything
// (MEETING_MIN), the group's meetings collapse into narrow markers, all of
// them alike, and the block takes the width they give back: a marker still
// gives its title and times on hover, on focus and in its spoken name.

export interface Span {
  startMs: number;
  endMs: number;
}

export interface BlockSpan extends Span {
  /** The width in px below which the block's range or first word would be cut. */
  need: number;
}

/** A part of the column's width, in px from its left edge. */
export interface Lane {
  left: number;
  width: number;
}

export interface MeetingLane extends Lane {
  /** Too narrow for its text: drawn as a marker that tells its title and times on hover and focus. */
  collapsed: boolean;
}

export interface ScheduleLayout {
  /** The lane of each meeting, in the order given. */
  meetings: MeetingLane[];
  /** The lane of each block, in the order given; null where it keeps the whole width. */
  blocks: (Lane | null)[];
}

/** The least part of the column a block keeps beside meetings. */
export const BLOCK_SHARE = 0.62;
/** The most a block's own need takes, so that markers beside it always have room. */
export const BLOCK_MOST = 0.8;
/** A meeting's lane narrower than this shows no text: a title of 11 px needs a word's room. */
export const MEETING_MIN = 48;
/** A collapsed meeting's width beside a block: a strip that a pointer finds. */
export const MARKER_WIDTH = 14;
/** Between the block and the first meeting beside it. */
export const BLOCK_GAP = 2;

export function layoutSchedule(meetings: readonly Span[], blocks: readonly BlockSpan[], width: number): ScheduleLayout {
  const layout: ScheduleLayout = {
    meetings: meetings.map(() => ({ left: 0, width, collapsed: width < MEETING_MIN })),
    blocks: blocks.map(() => null),
  };
  type Item = { span: Span; meeting: boolean; index: number };
  const items: Item[] = [
    ...meetings.map((span, index) => ({ span, meeting: true, index })),
    ...blocks.map((span, index) => ({ span, meeting: false, index })),
  ].sort((a, b) => a.span.startMs - b.span.startMs || b.span.endMs - a.span.endMs);

  const place = (group: Item[]) => {
    const groupMeetings = group.filter((i) => i.meeting);
    if (groupMeetings.length === 0) return;
    // Each meeting takes the first lane free at its start.
    const laneEnds: number[] = [];
    const laneOf = new Map<Item, number>();
    for (const m of groupMeetings) {
      let lane = laneEnds.findIndex((end) => end <= m.span.startMs);
      if (lane < 0) lane = laneEnds.push(0) - 1;
      laneEnds[lane] = m.span.endMs;
      laneOf.set(m, lane);
    }
    const lanes = laneEnds.length;
    const groupBlocks = group.filter((i) => !i.meeting);
    let start = 0;
    let laneWidth = width / lanes;
    let collapsed = laneWidth < MEETING_MIN;
    if (groupBlocks.length > 0) {
      const need = Math.min(
        Math.max(...groupBlocks.map((b) => Math.ceil(blocks[b.index].need)), Math.round(width * BLOCK_SHARE)),
        Math.floor(width * BLOCK_MOST),
      );
      laneWidth = Math.floor((width - need - BLOCK_GAP) / lanes);
      collapsed = laneWidth < MEETING_MIN;
      if (collapsed) laneWidth = Math.max(2, Math.min(MARKER_WIDTH, Math.floor((width - need - BLOCK_GAP) / lanes)));
      // However many markers there are, the block keeps what it needs; markers
      // past the column's edge (dozens of meetings at once) are clipped.
      const blockWidth = Math.max(need, width - lanes * laneWidth - BLOCK_GAP);
      start = blockWidth + BLOCK_GAP;
      for (const b of groupBlocks) layout.blocks[b.index] = { left: 0, width: blockWidth };
    }
    for (const m of groupMeetings) {
      layout.meetings[m.index] = { left: start + laneOf.get(m)! * laneWidth, width: laneWidth, collapsed };
    }
  };

  let group: Item[] = [];
  let groupEnd = -Infinity;
  for (const item of items) {
    if (item.span.startMs >= groupEnd && group.length > 0) {
      place(group);
      group = [];
    }
    group.push(item);
    groupEnd = group.length === 1 ? item.span.endMs : Math.max(groupEnd, item.span.endMs);
  }
  if (group.length > 0) place(group);
  return layout;
}
