import { renderToString } from 'preact-render-to-string';
import { MemoryStorage } from '../store/memoryStorage';

/**
 * The moment the build draws the first picture at: a time inside the
 * schedule's hours, so that the present-time line is in the markup for the
 * page to move or remove, and a fixed one, so that the document is the same
 * from build to build.
 */
export const PICTURE_MOMENT = [2000, 0, 3, 12, 0] as const;

/**
 * The markup of the empty planner at "/" as the application draws it before
 * its effects run. Runs at build time, outside a browser: while the view's
 * modules load and draw, the global window is a stand-in with empty storage
 * and the clock stands still at the picture moment.
 */
export async function firstPictureMarkup(): Promise<string> {
  const scope = globalThis as unknown as Record<string, unknown>;
  const saved = { window: scope.window, Date: scope.Date };
  const RealDate = Date;
  const moment = new RealDate(...PICTURE_MOMENT).getTime();
  class StillDate extends RealDate {
    constructor(...args: ConstructorParameters<DateConstructor> | []) {
      if (args.length === 0) super(moment);
      else super(...(args as ConstructorParameters<DateConstructor>));
    }
    static now(): number {
      return moment;
    }
  }
  scope.window = {
    location: { pathname: '/' },
    localStorage: new MemoryStorage(),
    addEventListener() {},
    removeEventListener() {},
    innerHeight: 0,
  };
  scope.Date = StillDate;
  try {
    // Loaded here, not at the top: some of the view's modules take the window when they load.
    const { AppRoot } = await import('./AppRoot');
    return renderToString(<AppRoot />);
  } finally {
    scope.window = saved.window;
    scope.Date = saved.Date;
  }
}
