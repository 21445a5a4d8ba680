import type { Point } from './dragSession';

/** What a running sensor can be asked by the drag layer. */
export interface Sensor {
  /** Stops listening; the drag layer ends or cancels the drag itself. */
  detach(): void;
  /**
   * The content moved under the window and the page scrolled with it, so
   * that the window shows the same (rows above the window were drawn at
   * another height than assumed); a scroll of the sensor's own is cut short.
   */
  contentMoved?(): void;
}

/** How a sensor drives the drag layer, from pick-up to drop or cancel. */
export interface DragControl {
  /**
   * Picks the item up; false when it cannot be (another drag runs), and the
   * sensor then stops. `pressed` is where a pointer pressed the item, on the
   * page's content: the point of the item that stays under the pointer.
   */
  start(sensor: Sensor, pressed?: Point): boolean;
  /**
   * The item is now `moved` away from where it was picked up, over the
   * page's content; `overNoTarget` when it is held where nothing may be
   * dropped (a day button), whatever drop target it overlaps.
   */
  move(moved: Point, overNoTarget?: boolean): void;
  /**
   * Moves a keyboard's item `count` places on (back when negative) along the
   * places it can be dropped: the list's rows, then the schedule's quarter
   * hours; 0 places it again where it is, over the targets as drawn now.
   * Returns its movement over the page's content since pick-up.
   */
  step(count: number): Point;
  /**
   * How far the item's own place has moved on the content since pick-up, as
   * of the last move: the layout changed under the drag. A keyboard drag
   * draws the item this much further on.
   */
  placeMoved(): Point;
  /**
   * Displays another day during the drag: `count` days after the displayed
   * one (before it when negative), or today; the drag goes on over that day.
   */
  changeDay(change: number | 'today'): void;
  /** Drops the item where it is. */
  end(): void;
  cancel(): void;
}
