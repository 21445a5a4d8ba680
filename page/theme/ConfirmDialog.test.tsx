import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';

afterEach(cleanup);

function Harness({ onConfirm = () => {}, onCancel = () => {} }: { onConfirm?: () => void; onCancel?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">before</button>
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        trigger={<button type="button">Open it</button>}
        title="Delete things"
        description="This cannot be undone."
        confirmLabel="Do it"
        onConfirm={onConfirm}
        onCancel={onCancel}
      />
    </>
  );
}

async function openDialog() {
  const user = userEvent.setup();
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(<Harness onConfirm={onConfirm} onCancel={onCancel} />);
  const trigger = screen.getByRole('button', { name: 'Open it' });
  await user.click(trigger);
  const dialog = await screen.findByRole('alertdialog');
  return { user, trigger, dialog, onConfirm, onCancel };
}

describe('ConfirmDialog', () => {
  it('opens as an alert dialog named and described by its texts, the trigger expanded, focus on Cancel', async () => {
    const { trigger, dialog } = await openDialog();
    expect(screen.getByRole('alertdialog', { name: 'Delete things', description: 'This cannot be undone.' })).toBe(dialog);
    expect(trigger.getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
  });

  it('declares Cancel before the confirming button (the footer reverses them visually)', async () => {
    const { dialog } = await openDialog();
    const names = Array.from(dialog.querySelectorAll('button')).map((b) => b.textContent);
    expect(names).toEqual(['Cancel', 'Do it']);
  });

  it('keeps Tab inside the dialog, wrapping both ways', async () => {
    const { user } = await openDialog();
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    const confirm = screen.getByRole('button', { name: 'Do it' });
    await user.tab();
    expect(document.activeElement).toBe(confirm);
    await user.tab();
    expect(document.activeElement).toBe(cancel);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(confirm);
  });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    ['Cancel', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Cancel' }))],
  ])('%s closes without confirming and gives focus back to the trigger', async (_name, close) => {
    const { user, trigger, onConfirm } = await openDialog();
    await close(user);
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(onConfirm).not.toHaveBeenCalled();
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger);
  });

  it('runs the confirming action once, then closes', async () => {
    const { user, onConfirm, onCancel } = await openDialog();
    await user.click(screen.getByRole('button', { name: 'Do it' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
  });

  it('ignores a press outside the content', async () => {
    const { dialog, onConfirm } = await openDialog();
    const overlay = dialog.previousElementSibling as HTMLElement;
    expect(overlay).not.toBeNull();
    // pointer-events are blocked outside the dialog, so dispatch directly.
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    await user.click(overlay);
    await user.click(document.body);
    expect(screen.getByRole('alertdialog')).toBe(dialog);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('holds the page behind it still while open, and gives its scrolling back on close', async () => {
    document.body.style.overflow = 'auto';
    const { user } = await openDialog();
    expect(document.body.style.overflow).toBe('hidden');
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(document.body.style.overflow).toBe('auto');
    document.body.removeAttribute('style');
  });

  it('can be opened again at once after closing', async () => {
    const { user, trigger } = await openDialog();
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await user.click(trigger);
    expect(await screen.findByRole('alertdialog')).toBeTruthy();
  });
});
