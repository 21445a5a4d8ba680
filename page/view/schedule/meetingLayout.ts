// How meetings and time blocks share the width of the schedule's column.
//
// The column is narrow (about 170 px), so nothing is layered over a meeting's
// text: where meetings and blocks overlap in time, they stand side by side, as
// in a calendar's day view. Items that overlap, directly or through others,
// form a group; within a group that has meetings, the blocks keep one lane on
// the left (blocks among themselves keep their stacking, as they have without
// meetings: the one holding the present moment on top), and the meetings take
// as many lanes to its right as are needed for none of them to cover another.
// A block that shares its time with no meeting keeps the whole width, and so
// does a meeting alone, so the usual day without overlaps looks as before.

export interface Span {
  startMs: number;
  endMs: number;
}

/** A part of the column's width, as fractions of it. */
export interface Lane {
  left: number;
  width: number;
}

export const WHOLE_WIDTH: Lane = Object.freeze({ left: 0, width: 1 });

export interface ScheduleLayout {
  /** The lane of each meeting, in the order given. */
  meetings: Lane[];
  /** The lane of each block, in the order given. */
  blocks: Lane[];
}

export function layoutSchedule(meetings: readonly Span[], blocks: readonly Span[]): ScheduleLayout {
  const layout: ScheduleLayout = {
    meetings: meetings.map(() => WHOLE_WIDTH),
    blocks: blocks.map(() => WHOLE_WIDTH),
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
    const hasBlocks = groupMeetings.length < group.length;
    const first = hasBlocks ? 1 : 0;
    const lanes = first + laneEnds.length;
    for (const item of group) {
      if (item.meeting) layout.meetings[item.index] = { left: (first + laneOf.get(item)!) / lanes, width: 1 / lanes };
      else layout.blocks[item.index] = { left: 0, width: 1 / lanes };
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
