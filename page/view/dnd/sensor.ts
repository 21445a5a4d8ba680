import type { Point } from './dragSession';

/** What a running sensor can be asked by the drag layer. */
export interface Sensor {
  /** Stops listening; the drag layer ends or cancels the drag itself. */
  detach(): void;
}

/** How a sensor drives the drag layer, from pick-up to drop or cancel. */
export interface DragControl {
  /** Picks the item up; false when it cannot be (another drag runs), and the sensor then stops. */
  start(sensor: Sensor): boolean;
  /**
   * The item is now `moved` away from where it was picked up, over the
   * page's content; `overNoTarget` when it is held where nothing may be
   * dropped (a day button), whatever drop target it overlaps.
   */
  move(moved: Point, overNoTarget?: boolean): void;
  /**
   * Displays another day during the drag: `count` days after the displayed
   * one (before it when negative), or today; the drag goes on over that day.
   */
  changeDay(change: number | 'today'): void;
  /** Drops the item where it is. */
  end(): void;
  cancel(): void;
}
