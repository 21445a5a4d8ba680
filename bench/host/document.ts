import { launchChromium, newAppPage } from '../../e2e/support/chromium';
import { startPageServer } from '../../e2e/support/server';

/**
 * Prints the empty planner's first picture as a document of its own: the page
 * of the build tree's host drawn in Chromium at the window's width, with its
 * scripts taken out. Embedded in the app, it shows what the document and its
 * stylesheet cost to show without any script.
 */
export async function main(): Promise<void> {
  const server = await startPageServer();
  const browser = await launchChromium();
  try {
    const { page } = await newAppPage(browser);
    await page.goto(server.url);
    await page.getByText('No task scheduled for now').waitFor();
    const html = await page.evaluate(() => {
      const copy = document.documentElement.cloneNode(true) as HTMLElement;
      copy.querySelectorAll('script').forEach((script) => script.remove());
      return `<!DOCTYPE html>\n${copy.outerHTML}\n`;
    });
    process.stdout.write(html);
  } finally {
    await browser.close();
    await server.stop();
  }
}
