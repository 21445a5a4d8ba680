import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { getNotificationState } from '../store';
import { PlannerPage } from './PlannerPage';
import { isolatePlannerTests, renderWithStore, store } from './testSupport';

const at = (h: number, m: number) => new Date(2024, 11, 1, h, m).getTime();

const renderPage = () => renderWithStore(<PlannerPage />).storage;

const nowText = () => screen.getByText('NOW').nextElementSibling?.textContent;

isolatePlannerTests();

describe('PlannerPage', () => {
  it('stacks the date header, the now card and "Clear All Tasks"', () => {
    vi.useFakeTimers({ now: at(10, 0), toFake: ['Date'] });
    renderPage();
    expect(screen.getByText('SUN 1 DEC')).toBeTruthy();
    expect(nowText()).toBe('No task scheduled for now');
    expect(screen.getByRole('button', { name: 'Clear All Tasks' })).toBeTruthy();
  });

  it('shows a block covering the present moment at once, and empties the card at once when it goes', () => {
    vi.useFakeTimers({ now: at(10, 10), toFake: ['Date'] });
    renderPage();
    act(() => store.addBrainDumpTask('Deep work'));
    const taskId = store.brainDumpTasks[0].id;
    act(() => store.scheduleTask(taskId, at(10, 0), at(10, 30)));
    expect(nowText()).toBe('Deep work');
    act(() => store.unscheduleTask(store.scheduledTasks[0].instanceId));
    expect(nowText()).toBe('No task scheduled for now');
  });
});

describe('ClearAllDialog on the page', () => {
  async function openWithOneTask() {
    const user = userEvent.setup();
    const storage = renderPage();
    act(() => store.addBrainDumpTask('Keep me?'));
    const trigger = screen.getByRole('button', { name: 'Clear All Tasks' });
    await user.click(trigger);
    const dialog = await screen.findByRole('alertdialog', {
      name: 'Clear All Tasks',
      description: 'Are you sure you want to clear all tasks? You can undo this with Ctrl+Z.',
    });
    return { user, storage, trigger, dialog };
  }

  it('opens with the focus on "Cancel", "Clear All" declared last, the button saying what it opened', async () => {
    const { dialog, trigger } = await openWithOneTask();
    expect(document.activeElement?.textContent).toBe('Cancel');
    expect([trigger.getAttribute('aria-haspopup'), trigger.getAttribute('aria-expanded'), trigger.getAttribute('aria-controls')]).toEqual([
      'dialog',
      'true',
      dialog.id,
    ]);
    expect(Array.from(dialog.querySelectorAll('button')).map((b) => b.textContent)).toEqual(['Cancel', 'Clear All']);
  });

  it('"Clear All" empties the lists, raises its notification and closes', async () => {
    const { user, storage } = await openWithOneTask();
    await user.click(screen.getByRole('button', { name: 'Clear All' }));
    expect(store.brainDumpTasks).toEqual([]);
    expect(storage.getItem('brainDumpTasks')).toBe('[]');
    expect(getNotificationState().notifications[0]).toMatchObject({ title: 'All tasks cleared', description: 'All tasks have been removed' });
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
  });

  it.each([
    ['Cancel', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
  ])('%s closes it and keeps every task', async (_case, close) => {
    const { user, trigger } = await openWithOneTask();
    await close(user);
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(store.brainDumpTasks.map((t) => t.content)).toEqual(['Keep me?']);
    expect(document.activeElement).toBe(trigger);
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
  });

  it('stays open on a press outside it', async () => {
    const { dialog } = await openWithOneTask();
    // A press on the backdrop reaches the dialog element itself.
    fireEvent.pointerDown(dialog);
    fireEvent.click(dialog);
    fireEvent.pointerDown(document.body);
    expect(screen.getByRole('alertdialog')).toBe(dialog);
    expect(store.brainDumpTasks).toHaveLength(1);
  });
});
