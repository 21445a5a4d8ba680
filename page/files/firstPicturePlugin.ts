import { build, createServer, type Plugin, type Rollup } from 'vite';
import { DEFAULT_THEME } from '../view/themeName.ts';

export interface FirstPictureOptions {
  /** The Vite configuration the page is built with, for drawing the picture the same way. */
  configFile: string;
  /** Module whose `firstPictureMarkup()` returns the picture's markup. */
  markupModule: string;
  /** Script that runs while the document loads and fits the picture to the moment. */
  startEntry: string;
}

/**
 * Draws the empty planner into the built document, with a small inline script
 * after it, so that the window shows the planner while the application's
 * script is still read and run; the application then draws in its place.
 * The build fails when the picture would not look like the application: a
 * class the picture uses that the stylesheet does not define, or a document
 * without the places the picture goes into.
 */
export function firstPicture(options: FirstPictureOptions): Plugin {
  let markup = '';
  let start = '';
  return {
    name: 'dayloft-first-picture',
    apply: 'build',
    async buildStart() {
      [markup, start] = await Promise.all([drawMarkup(options), bundleStart(options.startEntry)]);
    },
    transformIndexHtml: {
      order: 'post',
      handler(html, context) {
        if (context.bundle) checkClasses(markup, stylesheetText(context.bundle));
        return placePicture(html, markup, start);
      },
    },
  };
}

async function drawMarkup({ configFile, markupModule }: FirstPictureOptions): Promise<string> {
  // A server in middleware mode loads the view the way the page's build
  // sees it (the same aliases, the same class names for style modules), with
  // every package taken through Vite so that one view layer draws it all.
  const server = await createServer({
    configFile,
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, ws: false },
    ssr: { noExternal: true },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const loaded = await server.ssrLoadModule(markupModule);
    return await (loaded.firstPictureMarkup as () => Promise<string>)();
  } finally {
    await server.close();
  }
}

async function bundleStart(entry: string): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: 'error',
    publicDir: false,
    build: {
      write: false,
      minify: true,
      lib: { entry, formats: ['iife'], name: 'dayloftFirstPicture' },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunks = outputs.flatMap((o) => ('output' in o ? o.output : [])).filter((c) => c.type === 'chunk');
  if (chunks.length !== 1) throw new Error(`first picture: expected one script chunk, got ${chunks.length}`);
  const code = chunks[0].code.trim();
  // The script stands inline in the document; its text must not close the element.
  if (/<\/script/i.test(code)) throw new Error('first picture: the start script contains "</script"');
  return code;
}

function stylesheetText(bundle: Rollup.OutputBundle): string {
  return Object.values(bundle)
    .filter((item) => item.type === 'asset' && item.fileName.endsWith('.css'))
    .map((item) => (item.type === 'asset' ? String(item.source) : ''))
    .join('\n');
}

/** Every class in the markup has a rule in the stylesheet: the picture is drawn with the shipped style. */
export function checkClasses(markup: string, stylesheet: string): void {
  const used = new Set<string>();
  for (const match of markup.matchAll(/\sclass="([^"]*)"/g)) {
    for (const name of match[1].split(/\s+/)) if (name) used.add(name);
  }
  const missing = [...used].filter((name) => !new RegExp(`\\.${escapeRegExp(name)}(?![\\w-])`).test(stylesheet));
  if (missing.length > 0) {
    throw new Error(`first picture: classes without a rule in the stylesheet: ${missing.join(', ')}`);
  }
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/**
 * The picture goes into the empty root, which stays inert until the
 * application replaces it, so that nothing typed into the picture is lost;
 * the start script follows it at once, and the document carries the default
 * theme's class that the picture is drawn in.
 */
export function placePicture(html: string, markup: string, start: string): string {
  const root = '<div id="root"></div>';
  if (html.split(root).length !== 2) throw new Error(`first picture: the document needs exactly one ${root}`);
  if (!/<html(\s[^>]*)?>/.test(html) || /<html[^>]*\sclass=/.test(html)) {
    throw new Error('first picture: the document needs an <html> element without a class');
  }
  return html
    .replace(/<html(\s[^>]*)?>/, (_tag, attributes: string | undefined) => `<html${attributes ?? ''} class="${DEFAULT_THEME}">`)
    .replace(root, () => `<div id="root" inert>${markup}</div>\n    <script>${start}</script>`);
}
