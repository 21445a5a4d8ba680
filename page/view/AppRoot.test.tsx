import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { resetNotificationQueue } from '../store/testSupport';
import { AppRoot } from './AppRoot';

const NOT_FOUND = '404 Error: User attempted to access non-existent route:';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
  resetNotificationQueue();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  window.history.replaceState(null, '', '/');
});

describe('AppRoot', () => {
  it('shows the planner at "/" with a store read from local storage, and the notification area beside it', () => {
    localStorage.setItem('brainDumpTasks', '[]');
    window.history.replaceState(null, '', '/');
    render(<AppRoot />);
    expect(screen.getByText('NOW')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'Notifications (F8)' })).toBeTruthy();
    expect(localStorage.getItem('scheduledTasks')).toBe('[]');
    expect(document.documentElement.classList.contains('light')).toBe(true);
  });

  it.each(['/tasks', '/index.html', '/a/b'])('shows the not-found page for %s and reports the path', (path) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    window.history.replaceState(null, '', path);
    render(<AppRoot />);
    expect(screen.getByRole('heading', { name: '404' })).toBeTruthy();
    expect(screen.getByText('Oops! Page not found')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Return to Home' }).getAttribute('href')).toBe('/');
    expect(error).toHaveBeenCalledWith(NOT_FOUND, path);
    expect(screen.queryByText('NOW')).toBeNull();
    // The store is created only for the planner route.
    expect(localStorage.getItem('scheduledTasks')).toBeNull();
  });
});
