import { describe, expect, it } from 'vitest';
import { checkClasses, placePicture } from './firstPicturePlugin';

const DOCUMENT = `<!DOCTYPE html>
<html lang="en">
  <body>
    <div id="root"></div>
  </body>
</html>`;

describe('placePicture', () => {
  it('puts the picture into the root, inert, the script after it, and the default theme on the document', () => {
    const html = placePicture(DOCUMENT, '<main>$& picture</main>', 'run("$1")');
    expect(html).toContain('<html lang="en" class="light">');
    // Replacement patterns in the markup or the script stay as they are.
    expect(html).toContain('<div id="root" inert><main>$& picture</main></div>\n    <script>run("$1")</script>');
  });

  it.each([
    ['no root', DOCUMENT.replace('<div id="root"></div>', '')],
    ['two roots', DOCUMENT.replace('<div id="root"></div>', '<div id="root"></div><div id="root"></div>')],
    ['a root already filled', DOCUMENT.replace('<div id="root"></div>', '<div id="root">x</div>')],
    ['a class on the document', DOCUMENT.replace('<html lang="en">', '<html lang="en" class="dark">')],
  ])('refuses a document with %s', (_what, html) => {
    expect(() => placePicture(html, '<main></main>', '')).toThrow(/first picture/);
  });
});

describe('checkClasses', () => {
  const stylesheet = '._card_x1_3{padding:16px}._card_x1_3._padded_x1_9{margin:0}.light{--bg:#fff}._nowLine_ab_4:hover{}';

  it('accepts markup whose every class has a rule', () => {
    expect(() =>
      checkClasses('<div class="_card_x1_3 _padded_x1_9"><span class=" _nowLine_ab_4 "></span></div>', stylesheet),
    ).not.toThrow();
  });

  it.each([
    ['a class with no rule at all', '<div class="_card_x1_3 _gone_x1_5"></div>', '_gone_x1_5'],
    ['a class that only begins another rule\'s name', '<div class="_card_x1"></div>', '_card_x1'],
    ['a class that is only part of a longer name', '<div class="_card"></div>', '_card'],
  ])('names %s', (_what, markup, missing) => {
    expect(() => checkClasses(markup, stylesheet)).toThrow(missing);
  });
});
