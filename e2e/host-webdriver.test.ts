import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterEach, describe, expect, test } from 'vitest';
import { Key } from 'selenium-webdriver';
import { startWebKitSession, tempHome, waitForDocument, type WebKitSession } from './support/webkit';

// The automation build of the app, driven through WebKitWebDriver: the page as
// WebKit shows it in the real window, on the app's own origin.

/** The app's window, as xdotool names it: the one the window manager lists as "Dayloft". */
function appWindow(): string {
  const id = execFileSync('wmctrl', ['-l'], { encoding: 'utf8' })
    .split('\n')
    .find((line) => line.split(/\s+/).slice(3).join(' ') === 'Dayloft')!
    .split(/\s+/)[0];
  return String(Number(id));
}
describe('the app under WebKitWebDriver', () => {
  let session: WebKitSession | undefined;
  afterEach(async () => {
    await session?.stop();
    session = undefined;
  });

  test('shows the embedded document at the bare origin', async () => {
    session = await startWebKitSession();
    const { driver } = session;
    expect(await driver.getTitle()).toBe('cortella-scheduler');
    expect(await driver.getCurrentUrl()).toBe('dayloft://localhost/');
    const page = (await driver.executeScript(
      'return { origin: location.origin, path: location.pathname, secure: window.isSecureContext, ' +
        'root: document.getElementById("root")?.childElementCount ?? -1 }',
    )) as { origin: string; path: string; secure: boolean; root: number };
    expect(page.path).toBe('/');
    expect(page.secure).toBe(true);
    expect(page.root).toBeGreaterThan(0);
  });

  test('stays on the page: navigation off the origin and new windows are refused', async () => {
    session = await startWebKitSession();
    const { driver } = session;
    // A reachable page off the origin that counts the requests it gets: a
    // navigation that were let through would fetch it.
    const requests: string[] = [];
    const elsewhere = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>elsewhere</title>');
    });
    await new Promise<void>((resolve) => elsewhere.listen(0, '127.0.0.1', resolve));
    const { port } = elsewhere.address() as AddressInfo;
    const url = `http://127.0.0.1:${port}/`;
    try {
      await driver.executeScript('window.__before = true; history.pushState(null, "", "/later"); location.href = arguments[0]', url);
      await driver.executeScript('window.open(arguments[0], "_blank")', url);
      // A navigation within the origin after the refused ones: once it has
      // landed, the earlier ones have been decided, and none of them left the
      // document it started from or reached the other server.
      const stayed = await driver.executeScript<{ url: string; same: boolean }>(
        'setTimeout(() => { location.href = "/index.html?from=test"; }, 0); return { url: location.href, same: window.__before === true };',
      );
      expect(stayed).toEqual({ url: 'dayloft://localhost/later', same: true });
      await waitForDocument(driver, 'return location.search === "?from=test" && document.readyState === "complete"', 10_000, 'the navigation within the origin');
      expect(await driver.getCurrentUrl()).toBe('dayloft://localhost/index.html?from=test');
      expect(await driver.getAllWindowHandles()).toHaveLength(1);
      expect(requests).toEqual([]);
    } finally {
      elsewhere.closeAllConnections();
      await new Promise((resolve) => elsewhere.close(resolve));
    }
  });

  test('has no zoom shortcuts: Ctrl with + or - and the Ctrl-wheel reach the page and change no scale', async () => {
    session = await startWebKitSession();
    const { driver } = session;
    await driver.executeScript(
      'window.seen = []; addEventListener("keydown", (e) => e.ctrlKey && seen.push(e.key));',
    );
    const window = appWindow();
    execFileSync('xdotool', ['windowactivate', '--sync', window, 'key', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus']);
    execFileSync('xdotool', ['mousemove', '--window', window, '100', '200', 'keydown', 'ctrl', 'click', '--repeat', '3', '4', 'keyup', 'ctrl']);
    await driver.wait(async () => ((await driver.executeScript('return seen.length')) as number) >= 3, 5_000);
    const after = (await driver.executeScript('return { width: innerWidth, ratio: devicePixelRatio, seen }')) as {
      width: number;
      ratio: number;
      seen: string[];
    };
    expect(after.seen).toEqual(expect.arrayContaining(['+', '=', '-']));
    expect(after.width).toBe(244);
    expect(after.ratio).toBe(1);
  });

  test('Shift+Tab reaches the page from the driver as from the keyboard: an unnamed key with code Tab, Shift held', async () => {
    session = await startWebKitSession();
    const { driver } = session;
    await driver.executeScript(
      'window.seen = []; addEventListener("keydown", (e) => { if (e.code === "Tab") { seen.push([e.key, e.code, e.keyCode, e.shiftKey].join(" ")); e.preventDefault(); } }, true);',
    );
    execFileSync('xdotool', ['windowactivate', '--sync', appWindow(), 'key', '--clearmodifiers', 'shift+Tab']);
    await driver.wait(async () => ((await driver.executeScript('return seen.length')) as number) >= 1, 5_000);
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    await driver.wait(async () => ((await driver.executeScript('return seen.length')) as number) >= 2, 5_000);
    // What the page's key reader is made for; the end-to-end tests' Shift+Tab in WebKit is this same key.
    expect(await driver.executeScript('return seen')).toEqual(['Unidentified Tab 9 true', 'Unidentified Tab 9 true']);
  });

  test('local storage written in one run is there after a restart', async () => {
    const home = tempHome();
    try {
      session = await startWebKitSession({ home });
      const stamp = `kept-${Date.now()}`;
      await session.driver.executeScript('localStorage.setItem("e2e-probe", arguments[0])', stamp);
      await session.stop();
      session = await startWebKitSession({ home });
      expect(await session.driver.executeScript('return localStorage.getItem("e2e-probe")')).toBe(stamp);
    } finally {
      await session?.stop();
      session = undefined;
      home.remove();
    }
  });
});
