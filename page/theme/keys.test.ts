import { describe, expect, it } from 'vitest';
import { keyOf, type KeyEventLike } from './keys';

describe('keyOf', () => {
  it.each<[string, KeyEventLike, string]>([
    // As Chromium and WebKitGTK both report them.
    ['Tab', { key: 'Tab', code: 'Tab', keyCode: 9 }, 'Tab'],
    ['Enter', { key: 'Enter', code: 'Enter', keyCode: 13 }, 'Enter'],
    ['Space', { key: ' ', code: 'Space', keyCode: 32 }, 'Space'],
    ['a letter', { key: 'z', code: 'KeyZ', keyCode: 90 }, 'z'],
    ['a letter with Shift', { key: 'Z', code: 'KeyZ', keyCode: 90 }, 'Z'],
    ['a letter of a layout without Latin letters', { key: 'я', code: 'KeyZ', keyCode: 90 }, 'я'],
    // WebKitGTK: the desktop's symbol for Shift+Tab has no name on the web.
    ['Shift+Tab in WebKitGTK', { key: 'Unidentified', code: 'Tab', keyCode: 9 }, 'Tab'],
    // The keypad, as WebKitGTK reports it with Num Lock off and on.
    ['the keypad’s Enter', { key: 'Enter', code: 'NumpadEnter', keyCode: 13 }, 'Enter'],
    ['the keypad’s Up without Num Lock', { key: 'ArrowUp', code: 'Numpad8', keyCode: 38 }, 'ArrowUp'],
    ['the keypad’s 8 with Num Lock', { key: '8', code: 'Numpad8', keyCode: 104 }, '8'],
    // Older names, and events that name the key by its code or number alone.
    ['Esc', { key: 'Esc' }, 'Escape'],
    ['Spacebar', { key: 'Spacebar' }, 'Space'],
    ['Left', { key: 'Left' }, 'ArrowLeft'],
    ['a key named by its code alone', { key: 'Unidentified', code: 'PageDown' }, 'PageDown'],
    ['a key named by its number alone', { key: 'Unidentified', keyCode: 27 }, 'Escape'],
    ['a dead key named by its number', { key: 'Dead', keyCode: 13 }, 'Enter'],
    ['nothing known', { key: 'Unidentified', code: 'Lang1', keyCode: 0 }, ''],
    ['an empty event', {}, ''],
  ])('%s', (_n, event, key) => {
    expect(keyOf(event)).toBe(key);
  });
});
