import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useMemo } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { DragLayer } from './PlannerDndContext';
import { announcement, dragLayer, useDraggable, useDroppable, useSortableOrder } from './layer';
import { dragSession, type DragNode } from './dragSession';
import { pageEdgeScroller } from './edgeAutoScroll';
import { POINTER_ACTIVATION_DISTANCE } from './pointerSensor';
import type { Rect } from './collision';
import { slotPayload, type SlotPayload } from './payload';
import { displayedDay, useDisplayedDay } from '../displayedDay';
import { DAY_HOLD_MS, DAY_REPEAT_MS } from './dayHold';

// A small page laid out by hand (jsdom lays nothing out): five list rows,
// 16 px high (unless a test makes one taller) with 8 px between them from the
// top of the content; to their right, the 49 quarter-hour slots from 08:00 to
// 20:00, 15 px high from y = 200, and a 30-minute block over the first two;
// above the slots, "Previous day" and "Next day" buttons. The slots are those
// of the displayed day. Every element reports its rectangle as a browser
// would: its place on the content, less the page's scroll, plus its own transform.

const ROWS = ['r0', 'r1', 'r2', 'r3', 'r4'];
/** The rows' heights, by index; a test that changes them puts them back. */
const ROW_HEIGHT = 16;
let rowHeights: number[] = [];
const heightOf = (i: number) => rowHeights[i] ?? ROW_HEIGHT;
const rowRect = (i: number): Rect => {
  let top = 0;
  for (let k = 0; k < i; k++) top += heightOf(k) + 8;
  return { left: 0, top, width: 200, height: heightOf(i) };
};
const slotRect = (i: number): Rect => ({ left: 300, top: 200 + i * 15, width: 170, height: 15 });
const SLOTS = 49;

const renders: Record<string, number> = {};
const count = (id: string) => (renders[id] = (renders[id] ?? 0) + 1);

/**
 * While another day than today is displayed, everything below the day
 * buttons stands this much lower, as the header grows a line.
 */
const OTHER_DAY_SHIFT = 30;
const layoutShift = () => {
  const { day, today } = displayedDay.getSnapshot();
  return day.getTime() === today.getTime() ? 0 : OTHER_DAY_SHIFT;
};

function place(node: HTMLElement | null, rect: Rect, fixed = false) {
  if (!node) return;
  node.getBoundingClientRect = () => {
    const [, x = '0', y = '0'] = /translate\((-?[\d.]+)px, (-?[\d.]+)px\)/.exec(node.style.transform) ?? [];
    const left = rect.left - window.scrollX + Number(x);
    const top = rect.top - window.scrollY + Number(y) + (fixed ? 0 : layoutShift());
    return { left, top, width: rect.width, height: rect.height, right: left + rect.width, bottom: top + rect.height, x: left, y: top } as DOMRect;
  };
}

function Row({ id, index, disabled = false }: { id: string; index: number; disabled?: boolean }) {
  count(id);
  const data = useMemo(() => ({ source: 'braindump', taskId: id, content: id }), [id]);
  const { look, nodeRef, activator } = useDraggable(id, data, { droppable: true, disabled });
  return (
    <li
      ref={(node) => {
        nodeRef.current = node;
        place(node, rowRect(index));
      }}
      {...activator}
      data-testid={id}
      data-dragging={look.dragging}
      style={look.x || look.y ? { transform: `translate(${look.x}px, ${look.y}px)` } : undefined}
    >
      {id}
      <button type="button">inner</button>
    </li>
  );
}

function Slot({ index }: { index: number }) {
  const id = `slot-${index}`;
  const { day } = useDisplayedDay();
  const data = useMemo(() => slotPayload(day, 8 + Math.floor(index / 4), (index % 4) * 15), [day, index]);
  const nodeRef = useDroppable(id, data);
  return (
    <div
      ref={(node) => {
        nodeRef.current = node;
        place(node, slotRect(index));
      }}
    />
  );
}

function Block() {
  count('block');
  const data = useMemo(() => ({ source: 'scheduledTask' }), []);
  const { look, nodeRef, setActivatorRef, activator } = useDraggable('block', data);
  return (
    <div
      data-testid="block"
      data-dragging={look.dragging}
      ref={(node) => {
        nodeRef.current = node;
        place(node, { ...slotRect(0), height: 30 });
      }}
    >
      <div data-testid="block-handle" ref={setActivatorRef} {...activator} />
    </div>
  );
}

const dayButtonRect = (step: number): Rect => ({ left: step < 0 ? 300 : 440, top: 150, width: 30, height: 30 });

function DayButton({ step }: { step: number }) {
  return <button type="button" data-day-step={step} data-testid={`day${step}`} ref={(node) => place(node, dayButtonRect(step), true)} />;
}

function Page({ rows, disabled }: { rows: string[]; disabled?: string }) {
  useSortableOrder(rows);
  return (
    <>
      <DayButton step={-1} />
      <DayButton step={1} />
      <ul>
        {rows.map((id, i) => (
          <Row key={id} id={id} index={i} disabled={id === disabled} />
        ))}
      </ul>
      {Array.from({ length: SLOTS }, (_, i) => (
        <Slot key={i} index={i} />
      ))}
      <Block />
    </>
  );
}

let drops: [unknown, unknown][];
/** The local date of the slot of each drop, "" for a drop on no slot. */
let dropDays: string[];
function renderPage(rows = ROWS, disabled?: string) {
  drops = [];
  dropDays = [];
  const onDrop = (item: DragNode, over: DragNode | null) => {
    drops.push([item.id, over?.id ?? null]);
    dropDays.push((over?.data as SlotPayload | undefined)?.date?.toDateString() ?? '');
  };
  return render(
    <DragLayer onDrop={onDrop}>
      <Page rows={rows} disabled={disabled} />
    </DragLayer>,
  );
}

const el = (id: string) => screen.getByTestId(id);
const liveText = () => document.querySelector('[role="status"]')!.textContent;
const dragging = () => ROWS.concat('block').filter((id) => el(id).dataset.dragging === 'true');
const shifts = () => Object.fromEntries(ROWS.map((id) => [id, el(id).style.transform || 'none']));

/** The pointer, pressed at the centre-left of `id`'s element (or `grab` from its top-left corner) and moved from there by whole offsets. */
function pointerOn(id: string, grab?: { x: number; y: number }) {
  const r = el(id).getBoundingClientRect();
  const origin = grab ? { clientX: r.left + grab.x, clientY: r.top + grab.y } : { clientX: r.left + 10, clientY: r.top + r.height / 2 };
  const at = (dx: number, dy: number) => ({ pointerId: 1, isPrimary: true, button: 0, clientX: origin.clientX + dx, clientY: origin.clientY + dy });
  return {
    down: (init: object = {}) => fireEvent.pointerDown(el(id), { ...at(0, 0), ...init }),
    move: (dx: number, dy: number) => fireEvent.pointerMove(document, at(dx, dy)),
    up: (dx: number, dy: number) => fireEvent.pointerUp(document, at(dx, dy)),
  };
}

function scrollPageTo(y: number) {
  Object.defineProperty(window, 'scrollY', { value: y, configurable: true });
  act(() => void window.dispatchEvent(new Event('scroll')));
}

beforeEach(() => {
  for (const key of Object.keys(renders)) delete renders[key];
  rowHeights = [];
});
afterEach(() => {
  cleanup();
  scrollPageTo(0);
  vi.restoreAllMocks();
  displayedDay.reset(Date.now());
});

describe('the pointer sensor', () => {
  it.each([
    [10, 0, false],
    [0, -10, false],
    [6, 8, false],
    [8, 7, true],
    [0, 11, true],
  ])('moved by (%i, %i) px: a drag %s', (dx, dy, drags) => {
    renderPage();
    const pointer = pointerOn('r1');
    pointer.down();
    pointer.move(dx, dy);
    expect(dragSession.running()).toBe(drags);
    expect(dragging()).toEqual(drags ? ['r1'] : []);
    pointer.up(dx, dy);
    expect(dragSession.running()).toBe(false);
    expect(drops.length).toBe(drags ? 1 : 0);
    expect(POINTER_ACTIVATION_DISTANCE).toBe(10);
  });

  it('leaves a click without a drag to what was clicked, and swallows the click after a drag', async () => {
    renderPage();
    const clicked = vi.fn();
    el('r1').addEventListener('click', clicked);
    const pointer = pointerOn('r1');
    pointer.down();
    pointer.move(3, 3);
    pointer.up(3, 3);
    fireEvent.click(el('r1'));
    expect(clicked).toHaveBeenCalledTimes(1);

    pointer.down();
    pointer.move(0, 30);
    pointer.up(0, 30);
    fireEvent.click(el('r1'));
    expect(clicked).toHaveBeenCalledTimes(1);
    // Only the click that the release makes: the next one is a click again.
    fireEvent.click(el('r1'));
    expect(clicked).toHaveBeenCalledTimes(2);
    // A click that the release did not make (none came) is not swallowed later on.
    pointer.down();
    pointer.move(0, 30);
    pointer.up(0, 30);
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    fireEvent.click(el('r1'));
    expect(clicked).toHaveBeenCalledTimes(3);
  });

  it.each([
    ['the secondary button', { button: 2 }],
    ['a pointer that is not the primary one', { isPrimary: false }],
  ])('does not drag with %s', (_n, init) => {
    renderPage();
    const pointer = pointerOn('r1');
    pointer.down(init);
    pointer.move(0, 40);
    expect(dragSession.running()).toBe(false);
    pointer.up(0, 40);
    expect(drops).toEqual([]);
  });

  it('does not pick up a disabled item, which stays a drop target', () => {
    renderPage(ROWS, 'r2');
    const pointer = pointerOn('r2');
    pointer.down();
    pointer.move(0, 40);
    expect(dragSession.running()).toBe(false);
    pointer.up(0, 40);
    const other = pointerOn('r0');
    other.down();
    other.move(0, 48);
    other.up(0, 48);
    expect(drops).toEqual([['r0', 'r2']]);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document, { code: 'Escape', key: 'Escape' })],
    ['a resize of the window', () => fireEvent(window, new Event('resize'))],
    ['the page becoming hidden', () => fireEvent(document, new Event('visibilitychange', { bubbles: true }))],
    ['the system taking the pointer', () => fireEvent.pointerCancel(document, { pointerId: 1 })],
  ])('%s cancels the drag: nothing is dropped, and the release after it does nothing', (_n, interrupt) => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(0, 48);
    expect(shifts().r1).not.toBe('none');
    interrupt();
    expect(dragSession.running()).toBe(false);
    expect(dragging()).toEqual([]);
    expect(Object.values(shifts())).toEqual(Array(ROWS.length).fill('none'));
    expect(liveText()).toBe('Dragging was cancelled. Task "r0" went back to its place.');
    pointer.move(0, 60);
    pointer.up(0, 60);
    expect(drops).toEqual([]);
    expect(dragSession.running()).toBe(false);
  });

  it('drops on the target under the pointer at the release, however quick', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    // Straight onto the fourth slot (y 245) in one move, and let go at once.
    pointer.move(300, 245);
    pointer.up(300, 245);
    // A release where no move reported it counts where it is: the sixth slot.
    pointer.down();
    pointer.move(300, 245);
    pointer.up(300, 275);
    expect(drops).toEqual([
      ['r0', 'slot-3'],
      ['r0', 'slot-5'],
    ]);
  });

  it('moves the item over the content as the page scrolls under a pointer held still', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(300, 200);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-0');
    scrollPageTo(30);
    expect(dragSession.getSnapshot()!.moved).toEqual({ x: 300, y: 230 });
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-2');
    pointer.up(300, 200);
    expect(drops).toEqual([['r0', 'slot-2']]);
  });

  it('holds the pointer from the start of the drag to its end, and steers the edge scrolling with each move', () => {
    const capture = vi.fn();
    const release = vi.fn();
    Object.assign(HTMLElement.prototype, { setPointerCapture: capture, releasePointerCapture: release, hasPointerCapture: () => true });
    const follow = vi.spyOn(pageEdgeScroller, 'follow').mockImplementation(() => {});
    try {
      renderPage();
      // Pressed 8 px below the top of the window.
      const pointer = pointerOn('r0');
      pointer.down();
      pointer.move(0, 5);
      expect(capture).not.toHaveBeenCalled();
      pointer.move(0, 20);
      pointer.move(0, 30);
      expect(capture.mock.calls).toEqual([[1]]);
      pointer.up(0, 30);
      expect(release.mock.calls).toEqual([[1]]);
      pointer.move(0, 40);
      expect(follow.mock.calls).toEqual([[28], [38]]);
    } finally {
      for (const name of ['setPointerCapture', 'releasePointerCapture', 'hasPointerCapture']) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
    }
  });
});

describe('a list row held over the schedule', () => {
  // r4 is 128 px tall (eight lines), from 96 to 224 on the content; slot k spans 200 + 15k to 215 + 15k.
  it.each([
    ['by its last line, the pointer over 08:45, lands at 08:45 (the block held by its middle)', 120, 252, 'slot-3'],
    ['by its last line, the pointer over 19:30, lands at 19:30', 120, 897, 'slot-46'],
    ['by its first line, the pointer over 08:45, lands as a block held there would: at the first quarter hour below its top', 5, 252, 'slot-4'],
    ['at its middle line, the pointer over 12:00, lands at 12:00', 64, 447, 'slot-16'],
  ])('grabbed %s', (_n, grabY, pointerY, slot) => {
    rowHeights = [16, 16, 16, 16, 128];
    renderPage();
    const pointer = pointerOn('r4', { x: 10, y: grabY });
    pointer.down();
    const to = { dx: 300, dy: pointerY - (96 + grabY) };
    pointer.move(to.dx, to.dy / 2);
    pointer.move(to.dx, to.dy);
    expect(dragSession.getSnapshot()!.over?.id).toBe(slot);
    // Over the schedule the row stands at its place; the preview is what the pointer carries.
    expect(el('r4').style.transform).toBe('');
    pointer.up(to.dx, to.dy);
    expect(drops).toEqual([['r4', slot]]);
  });

  it('a short row stands for a new block whose top is the row’s: it lands at the first quarter hour at or below its top', () => {
    renderPage();
    // r0 (0 to 16) pressed at its middle (8 px), moved so that its top lies on 09:00 and then 1 px below.
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(300, 260);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-4');
    pointer.move(300, 261);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-5');
    pointer.up(300, 261);
  });
});

describe('sorting and looks', () => {
  it('moves the rows between the dragged row and its target aside; over the schedule every row is at its place', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(0, 48);
    expect(dragSession.getSnapshot()!.over?.id).toBe('r2');
    expect(shifts()).toEqual({
      r0: 'translate(0px, 48px)',
      r1: 'translate(0px, -24px)',
      r2: 'translate(0px, -24px)',
      r3: 'none',
      r4: 'none',
    });
    pointer.move(300, 210);
    expect(dragSession.getSnapshot()!.over?.id).toMatch(/^slot-/);
    expect(shifts()).toEqual(Object.fromEntries(ROWS.map((id) => [id, 'none'])));
    expect(dragging()).toEqual(['r0']);
    pointer.up(300, 210);
  });

  it('a block dragged over the list moves no row aside', () => {
    renderPage();
    const pointer = pointerOn('block-handle');
    pointer.down();
    pointer.move(-300, -200);
    expect(dragSession.getSnapshot()!.over?.id).toBe('r0');
    expect(Object.values(shifts())).toEqual(Array(ROWS.length).fill('none'));
    expect(dragging()).toEqual(['block']);
    pointer.up(-300, -200);
    expect(drops).toEqual([['block', 'r0']]);
  });

  it('redraws only the items whose look changes', () => {
    renderPage();
    const drawn = () => ({ ...renders });
    const before = drawn();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(0, 12);
    // Picked up over its own place: the dragged row alone changes.
    expect(drawn()).toEqual({ ...before, r0: before.r0 + 1 });
    pointer.move(0, 46);
    pointer.move(0, 47);
    pointer.move(0, 48);
    // Over r2 from the first of these moves: r1 and r2 make room once, the dragged row follows each move.
    expect(drawn()).toEqual({ ...before, r0: before.r0 + 4, r1: before.r1 + 1, r2: before.r2 + 1 });
    pointer.up(0, 48);

    const still = drawn();
    const block = pointerOn('block-handle');
    block.down();
    for (let dy = 15; dy <= 90; dy += 15) block.move(0, dy);
    block.up(0, 90);
    // Over the schedule only the block changes, once as it is picked up and once as it is dropped.
    expect(drawn()).toEqual({ ...still, block: still.block + 2 });
    expect(drops.at(-1)).toEqual(['block', 'slot-6']);
  });

  it('measures the targets again when the list changes during a drag', () => {
    const { rerender } = renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(0, 30);
    expect(dragSession.getSnapshot()!.over?.id).toBe('r1');
    // r1 goes away; r2 now stands where r1 stood.
    rerender(
      <DragLayer onDrop={(item, over) => drops.push([item.id, over?.id ?? null])}>
        <Page rows={['r0', 'r2', 'r3', 'r4']} />
      </DragLayer>,
    );
    pointer.move(0, 31);
    expect(dragSession.getSnapshot()!.over?.id).toBe('r2');
    pointer.up(0, 31);
    expect(drops).toEqual([['r0', 'r2']]);
  });
});

describe('the keyboard sensor', () => {
  const key = (code: string, target: Element = document.activeElement ?? document.body) => fireEvent.keyDown(target, { code, key: code });
  const over = () => dragSession.getSnapshot()!.over?.id as string | undefined;

  it('picks up with Space, steps to each next row’s place whatever the rows’ heights and the page’s scroll, then on to the quarter hours, and drops with Space', () => {
    // The sensor keeps the item in view; the page is laid out by hand and does not scroll by itself.
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    rowHeights = [16, 40, 16, 64, 16];
    renderPage();
    act(() => el('r0').focus());
    key('Space');
    expect(dragging()).toEqual(['r0']);
    expect(liveText()).toBe('Picked up Task "r0".');
    const places: [string | undefined, number][] = [];
    const down = () => {
      key('ArrowDown');
      places.push([over(), dragSession.getSnapshot()!.moved.y]);
    };
    down();
    down();
    // A scroll of the page on its way does not move the item over the content.
    scrollPageTo(40);
    expect(over()).toBe('r2');
    down();
    down();
    down();
    down();
    // Each row once, drawn where it would land (its bottom on the row's, below its own place); then 08:00 and 08:15.
    expect(places).toEqual([
      ['r1', 48],
      ['r2', 72],
      ['r3', 144],
      ['r4', 168],
      ['slot-0', 200],
      ['slot-1', 215],
    ]);
    // Over the schedule the row stays at its place; the preview shows where it goes.
    expect(el('r0').style.transform).toBe('');
    key('Space');
    expect(drops).toEqual([['r0', 'slot-1']]);
    expect(dragSession.running()).toBe(false);
  });

  it('steps a block through every quarter hour, an hour with Page Up and Page Down, never past the last start that keeps it within the day', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    act(() => el('block-handle').focus());
    key('Enter');
    expect(over()).toBe('slot-0');
    const seen: (string | undefined)[] = [];
    const press = (code: string, times = 1) => {
      for (let i = 0; i < times; i++) {
        key(code);
        seen.push(over());
      }
    };
    press('ArrowDown', 3);
    press('PageDown');
    press('ArrowUp');
    press('PageUp', 2);
    expect(seen).toEqual(['slot-1', 'slot-2', 'slot-3', 'slot-7', 'slot-6', 'slot-2', 'slot-0']);
    // A block is dropped on the schedule only: above 08:00 there is nothing to step to.
    press('ArrowUp');
    expect(over()).toBe('slot-0');
    // The last quarter hour it can start at is 19:30 (slot 46): it would end at 20:00.
    press('PageDown', 13);
    expect(seen.slice(-3)).toEqual(['slot-44', 'slot-46', 'slot-46']);
    expect(dragSession.getSnapshot()!.moved.y).toBe(46 * 15);
    // Left and Right move nothing.
    press('ArrowLeft');
    press('ArrowRight');
    expect(dragSession.getSnapshot()!.moved).toEqual({ x: 0, y: 46 * 15 });
    key('Enter');
    expect(drops).toEqual([['block', 'slot-46']]);
  });

  it('says every step, also one that stays at the last place, with the times the block would have', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    const said: string[] = [];
    const stop = announcement.subscribe((text) => said.push(text));
    act(() => el('r3').focus());
    key('Space');
    key('ArrowDown');
    key('ArrowDown');
    key('ArrowDown');
    key('PageUp');
    key('PageUp');
    key('ArrowUp');
    key('Escape');
    stop();
    expect(said).toEqual([
      'Picked up Task "r3".',
      'Task "r3" is over task "r4" in the list.',
      'Task "r3" is over the schedule at 8 - 8:30AM.',
      'Task "r3" is over the schedule at 8:15 - 8:45AM.',
      'Task "r3" is over task "r2" in the list.',
      'Task "r3" is over task "r0" in the list.',
      'Task "r3" is over task "r0" in the list.',
      'Dragging was cancelled. Task "r3" went back to its place.',
    ]);
  });

  it.each([
    ['Enter picks up and Escape cancels', 'Enter', 'Escape', []],
    ['Enter picks up and Tab drops', 'Enter', 'Tab', [['r0', 'r1']]],
  ])('%s', (_n, pickUp, last, dropped) => {
    renderPage();
    act(() => el('r0').focus());
    key(pickUp);
    key('ArrowDown');
    key(last);
    expect(dragSession.running()).toBe(false);
    expect(drops).toEqual(dropped);
  });

  it('takes its keys as WebKitGTK reports them: the keypad’s Enter and arrows, Shift+Tab as an unnamed key with code Tab', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    act(() => el('r0').focus());
    fireEvent.keyDown(el('r0'), { key: 'Enter', code: 'NumpadEnter', keyCode: 13 });
    expect(dragSession.running()).toBe(true);
    fireEvent.keyDown(el('r0'), { key: 'ArrowDown', code: 'Numpad2', keyCode: 40 });
    fireEvent.keyDown(el('r0'), { key: 'ArrowDown', code: 'Numpad2', keyCode: 40 });
    fireEvent.keyDown(el('r0'), { key: 'ArrowUp', code: 'Numpad8', keyCode: 38 });
    fireEvent.keyDown(el('r0'), { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true });
    expect(dragSession.running()).toBe(false);
    expect(drops).toEqual([['r0', 'r1']]);
  });

  it('when the content moves under it and the page scrolls with it, places the item where the content now puts its place and keeps it in view from the scroll as it is', () => {
    const scrollTo = vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    vi.spyOn(document.documentElement, 'scrollHeight', 'get').mockReturnValue(5000);
    renderPage();
    act(() => el('r0').focus());
    key('Space');
    // Past the four other rows to 17:00 (slot 36, at 740 px): with the room kept around it (32 px) the item ends 20 px below the 768 px window.
    for (let i = 0; i < 4 + 37; i++) key('ArrowDown');
    expect(over()).toBe('slot-36');
    expect(scrollTo).toHaveBeenLastCalledWith({ left: 0, top: 740 + 16 + 32 - 768, behavior: 'smooth' });
    // Everything below the day buttons now stands 30 px lower, and the page has scrolled by as much, ending the smooth scroll.
    act(() => displayedDay.step(1));
    act(() => dragLayer.layoutChanged(true));
    expect(over()).toBe('slot-36');
    // Kept in view from where the page is (0: the page laid out by hand does not scroll), the item 30 px lower.
    expect(scrollTo).toHaveBeenLastCalledWith({ left: 0, top: 740 + 30 + 16 + 32 - 768, behavior: 'smooth' });
    key('Escape');
  });

  it('does not pick up for a key on a control inside the item, nor for a disabled item', () => {
    renderPage(ROWS, 'r1');
    key('Space', el('r0').querySelector('button')!);
    key('Enter', el('r1'));
    expect(dragSession.running()).toBe(false);
  });

  it('announces the pick-up, each change of target and the drop in the live region', () => {
    renderPage();
    const said: string[] = [];
    const stop = announcement.subscribe((text) => said.push(text));
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(0, 12);
    pointer.move(0, 26);
    pointer.move(0, 27);
    pointer.move(300, 200);
    pointer.up(300, 200);
    stop();
    expect(said).toEqual([
      'Picked up Task "r0".',
      'Task "r0" is over task "r1" in the list.',
      'Task "r0" is over the schedule at 8 - 8:30AM.',
      'Task "r0" was dropped on the schedule at 8 - 8:30AM.',
    ]);
    expect(liveText()).toBe(said.at(-1));
    // Every draggable item points to the keyboard instructions.
    const instructions = document.getElementById(el('r0').getAttribute('aria-describedby')!);
    expect(instructions?.textContent).toMatch(/^To pick up a task, press Space or Enter\./);
  });
});

describe('another day during a drag', () => {
  // Today is Tuesday 10 March 2026 in every case here.
  const TODAY = new Date(2026, 2, 10, 9).getTime();
  const shown = () => displayedDay.getSnapshot().day.toDateString();
  /** The pointer's offset from r0's press point to the middle of a day button, and to the slot `i`. */
  const toButton = (step: number) => ({ dx: dayButtonRect(step).left + 15 - 10, dy: dayButtonRect(step).top + 15 - 8 });
  const toSlot = (i: number) => ({ dx: 300, dy: slotRect(i).top });
  const frame = () => act(() => vi.advanceTimersToNextFrame());

  beforeEach(() => {
    vi.useFakeTimers({ now: TODAY });
    displayedDay.reset(TODAY);
  });
  afterEach(() => vi.useRealTimers());

  it('a row held over "Next day" follows the pointer there, shows the next day after 600 ms, again after each second more, and drops on that day’s slot', () => {
    renderPage();
    const said: string[] = [];
    const stop = announcement.subscribe((text) => said.push(text));
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(toSlot(2).dx, toSlot(2).dy);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-2');
    const { dx, dy } = toButton(1);
    pointer.move(dx, dy);
    // Over the button the item drops nowhere, though it overlaps a slot, and the row is drawn under the pointer.
    expect(dragSession.getSnapshot()!.over).toBeNull();
    expect(el('r0').style.transform).toBe(`translate(${dx}px, ${dy}px)`);
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS - 1));
    expect(shown()).toBe('Tue Mar 10 2026');
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toBe('Wed Mar 11 2026');
    pointer.move(dx + 2, dy);
    act(() => vi.advanceTimersByTime(DAY_REPEAT_MS - 1));
    expect(shown()).toBe('Wed Mar 11 2026');
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toBe('Thu Mar 12 2026');
    // Off the button the count stops. The slot is aimed at where it now stands.
    const { dx: sx, dy: sy } = toSlot(4);
    pointer.move(sx, sy + OTHER_DAY_SHIFT);
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS * 3));
    expect(shown()).toBe('Thu Mar 12 2026');
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-4');
    expect((dragSession.getSnapshot()!.over!.data as SlotPayload).date.toDateString()).toBe('Thu Mar 12 2026');
    pointer.up(sx, sy + OTHER_DAY_SHIFT);
    stop();
    expect(drops).toEqual([['r0', 'slot-4']]);
    expect(dropDays).toEqual(['Thu Mar 12 2026']);
    expect(said).toEqual([
      'Picked up Task "r0".',
      'Task "r0" is over the schedule at 8:30 - 9AM.',
      'Task "r0" is no longer over a drop target.',
      'Showing Wednesday 11 March.',
      'Showing Thursday 12 March.',
      'Task "r0" is over the schedule at 9 - 9:30AM.',
      'Task "r0" was dropped on the schedule at 9 - 9:30AM.',
    ]);
    // The drag is over: no hold is left to step the day.
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS * 3));
    expect(shown()).toBe('Thu Mar 12 2026');
  });

  it('a block held over "Previous day" drops on the previous day’s slot', () => {
    renderPage();
    const pointer = pointerOn('block-handle');
    pointer.down();
    // The handle is pressed at (10, 0) of the window; "Previous day" has its middle at (315, 165).
    pointer.move(305, 165);
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS));
    expect(shown()).toBe('Mon Mar 09 2026');
    // Back over the slot after the one it came from, where that now stands.
    pointer.move(0, 15 + OTHER_DAY_SHIFT);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-1');
    pointer.up(0, 15 + OTHER_DAY_SHIFT);
    expect(drops).toEqual([['block', 'slot-1']]);
    expect(dropDays).toEqual(['Mon Mar 09 2026']);
  });

  it('the header growing under the drag moves the content: a pointer’s item stays under the pointer, a keyboard’s over its time', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(toButton(1).dx, toButton(1).dy);
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS));
    expect(layoutShift()).toBe(OTHER_DAY_SHIFT);
    // Slot 2 now stands where slot 4 stood.
    pointer.move(toSlot(4).dx, toSlot(4).dy);
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-2');
    // Over the list, the row is drawn under the pointer (pressed 8 px below its top), from its own lower place.
    pointer.move(0, 48);
    expect(dragSession.getSnapshot()!.over?.id).toBe('r1');
    expect(el('r0').getBoundingClientRect().top).toBe(48);
    pointer.move(toSlot(4).dx, toSlot(4).dy);
    pointer.up(toSlot(4).dx, toSlot(4).dy);
    expect(drops).toEqual([['r0', 'slot-2']]);

    act(() => displayedDay.showToday());
    act(() => el('r0').focus());
    const key = (code: string, init: object = {}) => fireEvent.keyDown(document.activeElement!, { code, key: code, ...init });
    key('Space');
    // Past the other rows onto the schedule, to its sixth quarter hour.
    for (let i = 0; i < 4 + 6; i++) key('ArrowDown');
    const slot = dragSession.getSnapshot()!.over?.id;
    expect(slot).toBe('slot-5');
    key('ArrowRight', { altKey: true });
    frame();
    expect(dragSession.getSnapshot()!.over?.id).toBe(slot);
    key('Enter');
    expect(drops.at(-1)).toEqual(['r0', slot]);
    expect(dropDays.at(-1)).toBe('Wed Mar 11 2026');
  });

  it('a release over a day button drops nothing: the drag is cancelled', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(toSlot(1).dx, toSlot(1).dy);
    const { dx, dy } = toButton(-1);
    // Released on the button without a move there first.
    pointer.up(dx, dy);
    expect(dragSession.running()).toBe(false);
    expect(drops).toEqual([]);
    expect(liveText()).toBe('Dragging was cancelled. Task "r0" went back to its place.');
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS * 2));
    expect(shown()).toBe('Tue Mar 10 2026');
  });

  it('Escape during the hold cancels and leaves the day as it is', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(toButton(1).dx, toButton(1).dy);
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS / 2));
    fireEvent.keyDown(document, { code: 'Escape', key: 'Escape' });
    act(() => vi.advanceTimersByTime(DAY_HOLD_MS * 2));
    expect(shown()).toBe('Tue Mar 10 2026');
    expect(drops).toEqual([]);
  });

  it('from the keyboard, Alt+Right and Alt+Left show the next and previous day, Alt+Home today, and move nothing', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    const key = (code: string, init: object = {}) => fireEvent.keyDown(document.activeElement!, { code, key: code, ...init });
    const over = () => dragSession.getSnapshot()!.over;
    act(() => el('r0').focus());
    key('Space');
    for (let i = 0; i < 4 + 5; i++) key('ArrowDown');
    const slot = over()!.id;
    expect(slot).toBe('slot-4');
    const moved = dragSession.getSnapshot()!.moved;
    key('ArrowRight', { altKey: true });
    key('ArrowRight', { altKey: true });
    expect(shown()).toBe('Thu Mar 12 2026');
    expect(liveText()).toBe('Showing Thursday 12 March.');
    // Once the page has drawn the new day, the item is over its slot of the same time.
    frame();
    expect(over()!.id).toBe(slot);
    expect((over()!.data as SlotPayload).date.toDateString()).toBe('Thu Mar 12 2026');
    expect(liveText()).toBe('Showing Thursday 12 March.');
    key('ArrowLeft', { altKey: true });
    expect(shown()).toBe('Wed Mar 11 2026');
    // With another modifier held an arrow does nothing: no day, no step.
    key('ArrowRight', { altKey: true, shiftKey: true });
    key('ArrowDown', { altKey: true, shiftKey: true });
    frame();
    expect(shown()).toBe('Wed Mar 11 2026');
    expect(over()!.id).toBe(slot);
    key('Home', { altKey: true });
    expect(shown()).toBe('Tue Mar 10 2026');
    key('ArrowRight', { altKey: true });
    key('ArrowRight', { altKey: true });
    // The item keeps its place over the content: it is drawn where the header's growth put its place.
    frame();
    expect(dragSession.getSnapshot()!.moved).toEqual(moved);
    // Dropped at once, before any frame: the drop goes to the day on show.
    key('ArrowRight', { altKey: true });
    key('Enter');
    expect(drops).toEqual([['r0', slot]]);
    expect(dropDays).toEqual(['Fri Mar 13 2026']);
  });

  it('during a pointer drag, Alt+Home shows today, Alt+Left and Alt+Right the day before and after, and the item stays under the pointer', () => {
    renderPage();
    const pointer = pointerOn('r0');
    pointer.down();
    pointer.move(toSlot(3).dx, toSlot(3).dy);
    const key = (code: string) => fireEvent.keyDown(document.body, { code, key: code, altKey: true });
    key('ArrowRight');
    key('ArrowRight');
    expect(shown()).toBe('Thu Mar 12 2026');
    key('ArrowLeft');
    expect(shown()).toBe('Wed Mar 11 2026');
    key('Home');
    expect(shown()).toBe('Tue Mar 10 2026');
    key('ArrowRight');
    frame();
    // The header's new line moved the slots down under the pointer held still: it is now over the slot before.
    expect(dragSession.getSnapshot()!.over?.id).toBe('slot-1');
    pointer.up(toSlot(3).dx, toSlot(3).dy);
    expect(drops).toEqual([['r0', 'slot-1']]);
    expect(dropDays).toEqual(['Wed Mar 11 2026']);
  });

  it('the desktop’s "Go to Today" (its menu takes Alt+Home before the page sees it) shows today during a drag and the drag goes on', () => {
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    renderPage();
    act(() => el('r0').focus());
    fireEvent.keyDown(el('r0'), { code: 'Space', key: ' ' });
    fireEvent.keyDown(el('r0'), { code: 'ArrowRight', key: 'ArrowRight', altKey: true });
    expect(shown()).toBe('Wed Mar 11 2026');
    act(() => void dragLayer.showDay('today'));
    expect(shown()).toBe('Tue Mar 10 2026');
    expect(dragSession.running()).toBe(true);
    fireEvent.keyDown(el('r0'), { code: 'Escape', key: 'Escape' });
    expect(dragLayer.showDay('today')).toBe(false);
  });

});
