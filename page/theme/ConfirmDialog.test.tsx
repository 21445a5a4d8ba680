import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';

afterEach(cleanup);

function Harness({ onConfirm }: { onConfirm: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">before</button>
      <button type="button" onClick={() => setOpen(true)}>
        Open it
      </button>
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        id="confirm-things"
        title="Delete things"
        description="This cannot be undone."
        confirmLabel="Do it"
        onConfirm={onConfirm}
      />
    </>
  );
}

async function openDialog() {
  const user = userEvent.setup();
  const onConfirm = vi.fn();
  render(<Harness onConfirm={onConfirm} />);
  const trigger = screen.getByRole('button', { name: 'Open it' });
  await user.click(trigger);
  const dialog = await screen.findByRole('alertdialog');
  return { user, trigger, dialog, onConfirm };
}

describe('ConfirmDialog', () => {
  it('opens as an alert dialog named and described by its texts, focus on Cancel', async () => {
    const { dialog } = await openDialog();
    expect(screen.getByRole('alertdialog', { name: 'Delete things', description: 'This cannot be undone.' })).toBe(dialog);
    expect((dialog as HTMLDialogElement).open).toBe(true);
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

  it('wraps Shift+Tab as WebKitGTK reports it: key "Unidentified", code "Tab", key code 9', async () => {
    await openDialog();
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    const confirm = screen.getByRole('button', { name: 'Do it' });
    expect(document.activeElement).toBe(cancel);
    const taken = !fireEvent.keyDown(cancel, { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true });
    expect(taken).toBe(true);
    expect(document.activeElement).toBe(confirm);
  });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    ['Cancel', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Cancel' }))],
  ])('%s closes without confirming and gives focus back to the element that had it', async (_name, close) => {
    const { user, trigger, onConfirm } = await openDialog();
    await close(user);
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(onConfirm).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger);
  });

  it('runs the confirming action once, then closes', async () => {
    const { user, onConfirm } = await openDialog();
    await user.click(screen.getByRole('button', { name: 'Do it' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
  });

  it('ignores a press outside the content', async () => {
    const { dialog, onConfirm } = await openDialog();
    // A press on the backdrop reaches the dialog element itself; the page
    // behind is inert, so dispatch there directly.
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    await user.click(dialog);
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
