import { chromium, type Browser, type BrowserContext, type LaunchOptions, type Page } from 'playwright-core';

// Debian's chromium; the machine has no network beyond the package registries,
// so everything that would phone home is switched off.
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const WINDOW_WIDTH = 244;

/** `options` are merged in (e.g. ignoreDefaultArgs: ['--hide-scrollbars'] to see scroll bars); its `args` come after the defaults. */
export async function launchChromium(options: LaunchOptions = {}): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    ...options,
    args: [...CHROMIUM_ARGS, ...(options.args ?? [])],
  });
}

export interface PageOptions {
  height?: number;
  locale?: string;
  timezoneId?: string;
  colorScheme?: 'light' | 'dark';
}

/** A fresh context (empty storage) with the app's window width. */
export async function newAppPage(browser: Browser, opts: PageOptions = {}): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    viewport: { width: WINDOW_WIDTH, height: opts.height ?? 1200 },
    locale: opts.locale ?? 'en-US',
    timezoneId: opts.timezoneId ?? 'Europe/Berlin',
    colorScheme: opts.colorScheme ?? 'light',
  });
  const page = await context.newPage();
  return { context, page };
}
