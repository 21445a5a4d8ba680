import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { TaskTextField } from './TaskTextField';

const LINE_PX = 16;

function renderField(initialText?: string) {
  const calls: unknown[][] = [];
  render(
    <TaskTextField
      initialText={initialText}
      label="Task text"
      onCommit={(text) => calls.push(['commit', text])}
      onCancel={() => calls.push(['cancel'])}
      onLeave={(text) => calls.push(['leave', text])}
    />,
  );
  const field = screen.getByRole('textbox', { name: 'Task text' }) as HTMLTextAreaElement;
  return { field, calls, user: userEvent.setup() };
}

// jsdom lays nothing out: the content's height is one line per line of text.
beforeEach(() => {
  vi.spyOn(HTMLTextAreaElement.prototype, 'scrollHeight', 'get').mockImplementation(function (this: HTMLTextAreaElement) {
    return this.value.split('\n').length * LINE_PX;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('TaskTextField keys', () => {
  it.each([
    ['Enter commits the text as typed', '', '  two words {Enter}', [['commit', '  two words ']]],
    ['Enter commits the opening text unchanged', 'Plan week', '{Enter}', [['commit', 'Plan week']]],
    ['Shift+Enter breaks the line', '', 'one{Shift>}{Enter}{/Shift}two{Enter}', [['commit', 'one\ntwo']]],
    ['Escape cancels', 'Plan week', ' more{Escape}', [['cancel']]],
    ['only the first ending counts', '', 'a{Enter}{Escape}{Enter}', [['commit', 'a']]],
    ['typing alone ends nothing', 'x', 'yz', []],
  ])('%s', async (_name, initial, keys, expected) => {
    const { user, calls } = renderField(initial);
    await user.keyboard(keys);
    expect(calls).toEqual(expected);
  });

  it.each([
    ['Enter', { key: 'Enter' }, [['commit', '']]],
    ['Escape', { key: 'Escape' }, [['cancel']]],
    ['Shift+Enter', { key: 'Enter', shiftKey: true }, []],
  ])('%s is taken from the rest of the page only when it ends the field', (_name, init, expected) => {
    const { field, calls } = renderField();
    const notPrevented = fireEvent.keyDown(field, init);
    expect(notPrevented).toBe(expected.length === 0);
    expect(calls).toEqual(expected);
  });

  it('leaves an Enter that confirms an input method composition alone', () => {
    const { field, calls } = renderField('ni');
    expect(fireEvent.keyDown(field, { key: 'Enter', isComposing: true })).toBe(true);
    expect(calls).toEqual([]);
  });
});

describe('TaskTextField focus', () => {
  it('takes the focus when shown, with the caret after the text', () => {
    const { field } = renderField('Plan week');
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([9, 9]);
  });

  it('reports the focus leaving, with the text as typed', async () => {
    const { field, calls, user } = renderField('Plan');
    await user.keyboard(' week');
    act(() => field.blur());
    expect(calls).toEqual([['leave', 'Plan week']]);
  });

  it.each([
    ['Enter', '{Enter}', ['commit', 'draft']],
    ['Escape', '{Escape}', ['cancel']],
  ])('does not take the blur after %s for a second ending', async (_name, key, first) => {
    const { field, calls, user } = renderField('draft');
    await user.keyboard(key);
    act(() => field.blur());
    expect(calls).toEqual([first]);
  });
});

describe('TaskTextField height', () => {
  it('is as tall as its text when shown and after every change', async () => {
    const { field, user } = renderField('one\ntwo');
    expect(field.style.height).toBe(`${2 * LINE_PX}px`);
    await user.keyboard('{Shift>}{Enter}{/Shift}three');
    expect(field.style.height).toBe(`${3 * LINE_PX}px`);
    await user.keyboard('{Backspace>6/}');
    expect(field.style.height).toBe(`${2 * LINE_PX}px`);
  });
});
