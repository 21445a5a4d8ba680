import { afterAll, beforeAll, describe } from 'vitest';
import { Key, Origin, type WebDriver } from 'selenium-webdriver';
import { WINDOW_WIDTH, launchChromium, newAppPage } from './chromium';
import { readFocusLook, type FocusLook } from './focus';
import {
  TEST_NOW,
  TEST_ZONE,
  readPlace,
  readStoredBlocks,
  readTaskOrder,
  scrollSettled,
  seed as seedChromium,
  selectors,
  type Box,
  type PagePlace,
  type SeedBlock,
  type SeedTask,
  type StoredBlockTimes,
} from './planner';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { hostBinary, startPageServer } from './server';
import { seedAndOpen, startSessionBus, startWebKitSession, waitForDocument, type WebKitSession } from './webkit';

const runFile = promisify(execFile);

// One driver for the planner in both engines the page runs in: Chromium
// through playwright-core, and the app's own WebKit (the automation build of
// the app under WebKitWebDriver). A scenario written against `Driver` runs
// unchanged in each; what differs between the engines is kept to the few
// primitives below.

export type EngineName = 'chromium' | 'webkit';
export const ENGINES: readonly EngineName[] = ['chromium', 'webkit'];

type PlainKey = 'Tab' | 'Enter' | 'Escape' | 'Space' | 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight' | 'Home' | 'PageUp' | 'PageDown';
/** A key alone, or a key or character with modifiers in Playwright's notation ("Control+Shift+z", "Alt+ArrowLeft"). */
export type KeyName = PlainKey | `Control+${string}` | `Control+Shift+${string}` | `Alt+${PlainKey}` | `Shift+${PlainKey}`;

/** One line the page wrote on its console, and at which level ("log", "error", ...). */
export interface ConsoleLine {
  level: string;
  text: string;
}

export interface Point {
  x: number;
  y: number;
}

/** What each engine does its own way. */
interface EngineInput {
  seed(tasks: SeedTask[], blocks: SeedBlock[]): Promise<void>;
  /** Loads the planner's page afresh, as it is stored, until it shows its schedule. */
  reload(): Promise<void>;
  /** Fixes the page's clock at `at`; only where the engine's clock is the test's (Chromium). */
  setClock?(at: Date): Promise<void>;
  /** Runs the function `source` in the page on `args`, and resolves with what it returned or resolved with. */
  run<T>(source: string, args: unknown[]): Promise<T>;
  press(key: KeyName): Promise<void>;
  type(text: string): Promise<void>;
  /** Moves the pointer from where it is to `to` in `steps` even moves. */
  move(to: Point, steps: number): Promise<void>;
  /** Moves the pointer to `at`, keeps it there `ms`, then moves it to `then` or releases it, as one gesture. */
  visit(at: Point, ms: number, then: Point | 'release'): Promise<void>;
  down(): Promise<void>;
  up(): Promise<void>;
  click(at: Point): Promise<void>;
  doubleClick(at: Point): Promise<void>;
  /** The window's height when the engine started. */
  readonly startHeight: number;
  setWindowHeight(height: number): Promise<void>;
  /**
   * The console lines of the document the last seed opened: in Chromium from
   * its load on; in WebKit from the seed's end, when the driver can put its
   * hook into the page.
   */
  consoleLines(): Promise<ConsoleLine[]>;
  stop(): Promise<void>;
}

export interface EngineOptions {
  /** Chromium's window height; the app's window keeps the height the app fits it to. */
  height?: number;
  /** Chromium's fixed clock (TEST_NOW unless given); the app runs on the machine's clock. */
  now?: Date;
  /**
   * The user's calendars: Chromium's page server answers each day's events
   * from `days` (one YYYY-MM-DD.json per day); the app is given the iCalendar
   * file `file` with --add-calendar through its running window.
   */
  calendars?: { days: string; file: string };
}

/**
 * Chromium on a page server of the embedded page, at the app's window width,
 * with the clock fixed (at TEST_NOW unless told otherwise) in TEST_ZONE.
 */
async function startChromium(options: EngineOptions): Promise<EngineInput> {
  const server = await startPageServer({ calendarFixtures: options.calendars?.days });
  const browser = await launchChromium();
  const startHeight = options.height ?? 1200;
  const { context, page } = await newAppPage(browser, { height: startHeight, timezoneId: TEST_ZONE });
  await page.clock.setFixedTime(options.now ?? TEST_NOW);
  let lines: ConsoleLine[] = [];
  page.on('console', (m) => lines.push({ level: m.type(), text: m.text() }));
  // Each document's lines start afresh: those of the page that seeding passes
  // through are not the planner's. Chromium reports a document's lines before
  // the navigation that replaces it.
  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) lines = [];
  });
  await page.goto(server.url);
  return {
    seed: (tasks, blocks) => seedChromium(page, tasks, blocks),
    setClock: (at) => page.clock.setFixedTime(at),
    reload: async () => {
      await page.reload();
      await page.locator(selectors.slot('20:00')).waitFor();
    },
    run: <T>(source: string, args: unknown[]) => page.evaluate(`(${source})(...${JSON.stringify(args)})`) as Promise<T>,
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    move: (to, steps) => page.mouse.move(to.x, to.y, { steps }),
    visit: async (at, ms, then) => {
      await page.mouse.move(at.x, at.y);
      await page.waitForTimeout(ms);
      if (then === 'release') await page.mouse.up();
      else await page.mouse.move(then.x, then.y);
    },
    down: () => page.mouse.down(),
    up: () => page.mouse.up(),
    click: (at) => page.mouse.click(at.x, at.y),
    doubleClick: (at) => page.mouse.dblclick(at.x, at.y),
    startHeight,
    setWindowHeight: (height) => page.setViewportSize({ width: WINDOW_WIDTH, height }),
    consoleLines: async () => lines,
    stop: async () => {
      await context.close();
      await browser.close();
      await server.stop();
    },
  };
}

const WEBDRIVER_KEYS: Record<PlainKey, string> = {
  Tab: Key.TAB,
  Enter: Key.ENTER,
  Escape: Key.ESCAPE,
  Space: Key.SPACE,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  Home: Key.HOME,
  PageUp: Key.PAGE_UP,
  PageDown: Key.PAGE_DOWN,
};
const WEBDRIVER_MODIFIERS: Record<string, string> = { Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT };

/** Presses `key`, with its modifiers held down around it. */
function pressInWebDriver(driver: WebDriver, key: KeyName): Promise<void> {
  const parts = key.split('+');
  const last = parts.pop()!;
  const modifiers = parts.map((m) => WEBDRIVER_MODIFIERS[m]);
  let actions = driver.actions();
  for (const m of modifiers) actions = actions.keyDown(m);
  actions = actions.sendKeys(WEBDRIVER_KEYS[last as PlainKey] ?? last);
  for (const m of modifiers.reverse()) actions = actions.keyUp(m);
  return actions.perform();
}

/**
 * Runs in the page: keeps every console line in `window.__consoleLines`, as
 * Chromium's driver hears them; WebDriver has no console of its own.
 */
function keepConsoleLines(): void {
  const lines: { level: string; text: string }[] = [];
  (window as unknown as { __consoleLines: typeof lines }).__consoleLines = lines;
  // Named as Chromium names them.
  const levels = { log: 'log', info: 'info', warn: 'warning', error: 'error' } as const;
  for (const [method, level] of Object.entries(levels) as [keyof typeof levels, string][]) {
    const write = console[method].bind(console);
    console[method] = (...args: unknown[]) => {
      lines.push({ level, text: args.map(String).join(' ') });
      write(...args);
    };
  }
}

/**
 * Runs `source` on the script's arguments and hands back its result, or the
 * error it threw or rejected with, through WebDriver's callback (the last argument).
 */
const RUN_IN_WEBKIT = (source: string) => `
  const done = arguments[arguments.length - 1];
  const args = Array.from(arguments).slice(0, -1);
  Promise.resolve()
    .then(() => (${source})(...args))
    .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String((e && e.stack) || e) }));`;

/**
 * The app's own window: the page at the app's origin, on the machine's clock
 * and zone. Pointer positions are whole CSS pixels, all WebDriver sends.
 */
async function startWebKit(options: EngineOptions): Promise<EngineInput> {
  const calendar = options.calendars?.file;
  // Another copy of the app finds the window on its session bus, so the app gets a bus of the test's own.
  const bus = calendar ? await startSessionBus() : undefined;
  let session: WebKitSession;
  try {
    session = await startWebKitSession({ bus });
    if (calendar) {
      await runFile(hostBinary('dayloft-automation'), ['--add-calendar', calendar], {
        env: { ...process.env, ...session.home.env, DBUS_SESSION_BUS_ADDRESS: bus!.address },
      });
    }
  } catch (error) {
    await bus?.stop();
    throw error;
  }
  const driver: WebDriver = session.driver;
  const fitted = await driver.manage().window().getRect();
  const at = (p: Point) => ({ x: Math.round(p.x), y: Math.round(p.y), origin: Origin.VIEWPORT });
  let pointer: Point = { x: 0, y: 0 };
  return {
    seed: async (tasks, blocks) => {
      await seedAndOpen(driver, tasks, blocks);
      await driver.executeScript(`(${keepConsoleLines.toString()})()`);
    },
    reload: async () => {
      await driver.executeScript('window.__stale = true; setTimeout(() => location.reload(), 0);');
      await waitForDocument(driver, `return !window.__stale && !!document.querySelector(${JSON.stringify(selectors.slot('20:00'))})`);
      await driver.executeScript(`(${keepConsoleLines.toString()})()`);
    },
    run: async <T>(source: string, args: unknown[]) => {
      const result = (await driver.executeAsyncScript(RUN_IN_WEBKIT(source), ...args)) as { value?: T; error?: string };
      if (result.error !== undefined) throw new Error(`in the page: ${result.error}`);
      return result.value as T;
    },
    press: (key) => pressInWebDriver(driver, key),
    type: (text) => driver.actions().sendKeys(text).perform(),
    move: async (to, steps) => {
      const from = pointer;
      const actions = driver.actions({ async: true });
      for (let i = 1; i <= steps; i++) {
        actions.move({ ...at({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }), duration: 8 });
      }
      await actions.perform();
      pointer = to;
    },
    visit: async (to, ms, then) => {
      // One action sequence, so that no round trip of ours stretches the stay.
      // The stay is a move that goes nowhere for `ms`: WebKitWebDriver makes a
      // pause of the same length last twice as long (measured: 900 ms gave
      // 1.8 s between the moves), a move's duration it keeps.
      const actions = driver.actions({ async: true }).move({ ...at(to), duration: 0 }).move({ ...at(to), duration: ms });
      if (then === 'release') actions.release();
      else actions.move({ ...at(then), duration: 0 });
      await actions.perform();
      pointer = then === 'release' ? to : then;
    },
    down: () => driver.actions({ async: true }).press().perform(),
    up: () => driver.actions({ async: true }).release().perform(),
    click: async (p) => {
      await driver.actions({ async: true }).move(at(p)).click().perform();
      pointer = p;
    },
    doubleClick: async (p) => {
      await driver.actions({ async: true }).move(at(p)).doubleClick().perform();
      pointer = p;
    },
    startHeight: fitted.height,
    setWindowHeight: async (height) => {
      await driver.manage().window().setRect({ width: fitted.width, height });
    },
    consoleLines: () => driver.executeScript<ConsoleLine[]>('return window.__consoleLines ?? []'),
    stop: async () => {
      try {
        await session.stop();
      } finally {
        await bus?.stop();
      }
    },
  };
}

const round2 = (n: number) => Math.round(n * 100) / 100;

/** In-page: the element's box in window coordinates, or null when there is none. */
function readBox(selector: string): Box | null {
  const el = document.querySelector(selector);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
}

/**
 * What a scenario does to the planner and reads from it, the same in every
 * engine. Started before the first test of the describe block it is made in,
 * stopped after its last.
 */
export class Driver {
  private input?: EngineInput;

  constructor(readonly engine: EngineName) {}

  /** Starts the engine with the planner's page open; `stop` ends it. */
  async start(options: EngineOptions = {}): Promise<void> {
    this.input = this.engine === 'chromium' ? await startChromium(options) : await startWebKit(options);
  }

  async stop(): Promise<void> {
    await this.input?.stop();
    this.input = undefined;
  }

  private get on(): EngineInput {
    if (!this.input) throw new Error(`the ${this.engine} driver is used outside its tests`);
    return this.input;
  }

  /** Replaces the stored lists and opens the planner on them, until it shows its schedule. */
  seed(tasks: SeedTask[], blocks: SeedBlock[] = []): Promise<void> {
    return this.on.seed(tasks, blocks);
  }

  /** Loads the planner's page afresh on what is stored: a new start of the page. */
  reload(): Promise<void> {
    return this.on.reload();
  }

  /** Fixes the page's clock at `at`; the app's own window runs on the machine's clock and cannot. */
  setClock(at: Date): Promise<void> {
    if (!this.on.setClock) throw new Error(`the ${this.engine} driver runs on the machine's clock`);
    return this.on.setClock(at);
  }

  /**
   * Runs `fn` in the page with `args` (plain data) and resolves with its
   * result. `fn` is sent as text: it must not use anything from outside it.
   */
  run<A extends unknown[], T>(fn: (...args: A) => T | Promise<T>, ...args: A): Promise<T> {
    return this.on.run<T>(fn.toString(), args);
  }

  press(key: KeyName): Promise<void> {
    return this.on.press(key);
  }

  type(text: string): Promise<void> {
    return this.on.type(text);
  }

  /** Moves the pointer to `to` in `steps` even moves, the way a hand does. */
  moveTo(to: Point, steps = 1): Promise<void> {
    return this.on.move(to, steps);
  }

  /**
   * Moves the pointer to `at`, keeps it there for `ms` and then moves it on to
   * `then` or releases it there: one gesture, so that a hold's length is what
   * the test says however slow the driver's round trips are.
   */
  visit(at: Point, ms: number, then: Point | 'release'): Promise<void> {
    return this.on.visit(at, ms, then);
  }

  down(): Promise<void> {
    return this.on.down();
  }

  up(): Promise<void> {
    return this.on.up();
  }

  clickAt(at: Point): Promise<void> {
    return this.on.click(at);
  }

  doubleClickAt(at: Point): Promise<void> {
    return this.on.doubleClick(at);
  }

  /**
   * Presses at `from`, moves by `delta` in small steps the way a hand does
   * and, unless told to hold, releases. Returns the last pointer position.
   */
  async dragBy(from: Point, delta: { dx: number; dy: number }, opts: { steps?: number; hold?: boolean } = {}): Promise<Point> {
    await this.moveTo(from);
    await this.down();
    const to = { x: from.x + delta.dx, y: from.y + delta.dy };
    await this.moveTo(to, opts.steps ?? 12);
    if (!opts.hold) await this.up();
    return to;
  }

  /** The height the window had when the engine started. */
  get startHeight(): number {
    return this.on.startHeight;
  }

  setWindowHeight(height: number): Promise<void> {
    return this.on.setWindowHeight(height);
  }

  /** The texts of the page's console lines since the last seed opened it. */
  async consoleLines(): Promise<string[]> {
    return (await this.on.consoleLines()).map((l) => l.text);
  }

  /** The texts of the page's console errors since the last seed opened it. */
  async consoleErrors(): Promise<string[]> {
    return (await this.on.consoleLines()).filter((l) => l.level === 'error').map((l) => l.text);
  }

  /** Waits until `check` resolves with true; fails naming `what` once `timeout` ms have passed. */
  async waitFor(check: () => Promise<boolean>, what: string, timeout = 10_000): Promise<void> {
    const deadline = Date.now() + timeout;
    while (!(await check())) {
      if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /** The box of the first element matching `selector`, once there is one. */
  async box(selector: string): Promise<Box> {
    let found: Box | null = null;
    await this.waitFor(async () => (found = await this.run(readBox, selector)) !== null, `${selector} to be shown`, 5_000);
    return found!;
  }

  /** The centre of the first element matching `selector`. */
  async centre(selector: string): Promise<Point> {
    const b = await this.box(selector);
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  }

  /** Top and height of an element relative to the schedule grid, in CSS pixels. */
  async placeInGrid(selector: string): Promise<{ top: number; height: number }> {
    const grid = await this.box(selectors.grid);
    const b = await this.box(selector);
    return { top: round2(b.y - grid.y), height: round2(b.height) };
  }

  /** Where the element is on the page and in the window, after two frames; null when there is none. */
  place(selector: string): Promise<PagePlace | null> {
    return this.run(readPlace, selector);
  }

  /** Resolves with true once the page has not scrolled for two frames. */
  scrollSettled(): Promise<boolean> {
    return this.run(scrollSettled);
  }

  /** Scrolls the first element matching `selector` (whose text is `text`, if given) to the window's middle and clicks its centre. */
  async click(selector: string, text?: string): Promise<void> {
    const at = await this.run(
      (s: string, t: string | null) => {
        const e = Array.from(document.querySelectorAll(s)).find((c) => t === null || c.textContent?.trim() === t);
        if (!e) return null;
        e.scrollIntoView({ block: 'center' });
        const r = e.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      },
      selector,
      text ?? null,
    );
    if (!at) throw new Error(`nothing to click at ${selector}${text ? ` reading "${text}"` : ''}`);
    await this.clickAt(at);
  }

  focus(selector: string): Promise<void> {
    return this.run((s: string) => (document.querySelector(s) as HTMLElement).focus(), selector);
  }

  /** How many elements match `selector`. */
  count(selector: string): Promise<number> {
    return this.run((s: string) => document.querySelectorAll(s).length, selector);
  }

  /** The look of the focused control, or null when nothing has the focus. */
  focusLook(): Promise<FocusLook | null> {
    return this.run(readFocusLook, selectors.anyBlock);
  }

  storedBlocks(): Promise<StoredBlockTimes[]> {
    return this.run(readStoredBlocks);
  }

  storedTaskOrder(): Promise<string[]> {
    return this.run(readTaskOrder);
  }

  /** The page's today as "YYYY-MM-DD". */
  today(): Promise<string> {
    return this.run(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
  }
}

/**
 * Declares `scenarios` once per engine, each engine in a describe block of its
 * own name with one driver for all its tests.
 */
export function describeInEachEngine(scenarios: (app: Driver) => void, options: EngineOptions = {}, engines: readonly EngineName[] = ENGINES): void {
  for (const engine of engines) {
    describe(engine, () => {
      const app = new Driver(engine);
      beforeAll(() => app.start(options), 120_000);
      afterAll(() => app.stop());
      scenarios(app);
    });
  }
}
