import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { ThemeProvider, THEME_STORAGE_KEY, useTheme } from './ThemeProvider';

const root = document.documentElement;

function stubSystemScheme(dark: boolean) {
  const matchMedia = vi.fn((query: string) => ({
    matches: query === '(prefers-color-scheme: dark)' ? dark : false,
    media: query,
    addEventListener: vi.fn(),
    removeEventListener: vi.fn(),
  }));
  vi.stubGlobal('matchMedia', matchMedia);
  return matchMedia;
}

beforeEach(() => {
  localStorage.clear();
  root.className = '';
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('ThemeProvider', () => {
  it.each([
    ['nothing stored', null, ['light']],
    ['empty text', '', ['light']],
    ['"light"', 'light', ['light']],
    ['"dark"', 'dark', ['dark']],
    ['an unknown name', 'sepia', []],
  ])('with %s puts %j on the document element', (_case, stored, classes) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    root.classList.add('light', 'dark'); // stale classes are removed first
    render(<ThemeProvider>page</ThemeProvider>);
    expect(Array.from(root.classList)).toEqual(classes);
  });

  it.each([
    [true, 'dark'],
    [false, 'light'],
  ])('"system" asks the media query once (dark: %s -> %s) and does not follow later changes', (dark, expected) => {
    localStorage.setItem(THEME_STORAGE_KEY, 'system');
    const matchMedia = stubSystemScheme(dark);
    const view = render(<ThemeProvider>page</ThemeProvider>);
    expect(Array.from(root.classList)).toEqual([expected]);
    stubSystemScheme(!dark);
    view.rerender(<ThemeProvider>page again</ThemeProvider>);
    expect(Array.from(root.classList)).toEqual([expected]);
    expect(matchMedia).toHaveBeenCalledTimes(1);
  });

  it('reads the stored name once: a later write by someone else changes nothing', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'dark');
    const view = render(<ThemeProvider>page</ThemeProvider>);
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    view.rerender(<ThemeProvider>page again</ThemeProvider>);
    expect(Array.from(root.classList)).toEqual(['dark']);
  });

  it('its setter stores the name as plain text and applies it', () => {
    let setTheme: (t: string) => void = () => {};
    function Grab() {
      setTheme = useTheme().setTheme;
      return null;
    }
    render(
      <ThemeProvider>
        <Grab />
      </ThemeProvider>,
    );
    act(() => setTheme('dark'));
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    expect(Array.from(root.classList)).toEqual(['dark']);
  });

  it('falls back to "light" when storage refuses access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    try {
      render(<ThemeProvider>page</ThemeProvider>);
      expect(Array.from(root.classList)).toEqual(['light']);
    } finally {
      vi.restoreAllMocks();
    }
  });
});
