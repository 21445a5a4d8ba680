// The page's text follows the desktop's interface font: the host hands the
// family GTK is set to over to the page before its first style, and a family
// that tries to break out of its CSS string stays one harmless name.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { PAGE_DRAWN, startWebKitSession, tempHome, waitForDocument, type TempHome, type WebKitSession } from './support/webkit';

let home: TempHome | undefined;
let session: WebKitSession | undefined;

afterEach(async () => {
  await session?.stop();
  home?.remove();
  session = home = undefined;
});

/** Starts the app with GTK's font set to `fontName` in the user's own GTK settings. */
async function startWithDesktopFont(fontName: string) {
  home = tempHome();
  const gtkConfig = join(home.env.XDG_CONFIG_HOME, 'gtk-3.0');
  mkdirSync(gtkConfig, { recursive: true });
  writeFileSync(join(gtkConfig, 'settings.ini'), `[Settings]\ngtk-font-name=${fontName}\n`);
  session = await startWebKitSession({ home });
  await waitForDocument(session.driver, `return ${PAGE_DRAWN}`, 30_000, 'the planner');
  return session.driver.executeScript(`
    const root = getComputedStyle(document.documentElement);
    const text = getComputedStyle(document.querySelector('main') ?? document.body);
    return [root.getPropertyValue('--font-desktop').trim(), text.fontFamily, getComputedStyle(document.body).display !== 'none'];
  `) as Promise<[string, string, boolean]>;
}

describe("the desktop's interface font in the app (WebKit)", () => {
  it.each([
    ['DejaVu Serif 11', '"DejaVu Serif"', 'DejaVu Serif'],
    ['Sans Bold 9', '"Sans"', 'Sans'],
    // The setting cannot end its string and style the page.
    ['x"; } body { display: none; } :root { --y: " 10', String.raw`"x\"; } body { display: none; } :root { --y: \""`, 'x"; } body { display: none; } :root { --y: "'],
  ])('GTK font %j leads the page font stack as %s', async (fontName, property, first) => {
    const [desktop, family, bodyShown] = await startWithDesktopFont(fontName);
    expect(desktop).toBe(property);
    // WebKit writes a family that is a plain identifier without quotes.
    const [lead] = family.split(', ');
    expect(lead === first || JSON.parse(lead) === first, family).toBe(true);
    // The page's own families still follow, for text the desktop font lacks.
    expect(family).toContain('sans-serif');
    expect(bodyShown).toBe(true);
  }, 90_000);
});
