import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { setDefaultOptions } from 'date-fns';
import { de, fr } from 'date-fns/locale';
import { DateHeader, formatHeaderDate } from './DateHeader';
import { displayedDay } from './displayedDay';

afterEach(() => {
  cleanup();
  setDefaultOptions({});
  vi.useRealTimers();
});

describe('formatHeaderDate', () => {
  it.each([
    [new Date(2024, 11, 1, 0, 0), 'SUN 1 DEC'],
    [new Date(2024, 7, 5, 12, 0), 'MON 5 AUG'],
    [new Date(2026, 0, 31, 23, 59, 59, 999), 'SAT 31 JAN'],
    [new Date(2026, 4, 13, 9, 0), 'WED 13 MAY'],
  ])('%s reads %s', (date, text) => {
    expect(formatHeaderDate(date)).toBe(text);
  });

  it.each([de, fr])('stays English when another date-fns locale is the default (%#)', (locale) => {
    setDefaultOptions({ locale });
    expect(formatHeaderDate(new Date(2024, 11, 1))).toBe('SUN 1 DEC');
  });
});

describe('DateHeader', () => {
  it('shows the present local date', () => {
    vi.useFakeTimers({ now: new Date(2024, 11, 1, 23, 59) });
    displayedDay.reset(Date.now());
    render(<DateHeader />);
    expect(screen.getByRole('heading').textContent).toBe('SUN 1 DEC');
  });
});
