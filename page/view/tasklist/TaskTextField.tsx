import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import styles from './TaskList.module.css';
import { keyOf } from '../../theme/keys';

export interface TaskTextFieldProps {
  /** The text the field opens with. */
  initialText?: string;
  /** The field's accessible name. */
  label: string;
  placeholder?: string;
  /** Enter without Shift, with the text as typed. */
  onCommit(text: string): void;
  /** Escape. */
  onCancel(): void;
  /** The focus left the open field, with the text as typed. */
  onLeave(text: string): void;
}

/** Makes the field exactly as tall as its content, so every line shows without a scroll bar. */
function autoGrow(field: HTMLTextAreaElement): void {
  field.style.height = 'auto';
  field.style.height = `${field.scrollHeight}px`;
}

/**
 * The multi-line field in which a task's text is written, both for a new task
 * and for an edit in place. It takes the focus when it appears, with the caret
 * after the text, and is always as tall as its text. Enter without Shift
 * commits, Shift+Enter breaks the line, Escape cancels, and the focus leaving
 * is reported too. The first of these ends the field: Enter and Escape make
 * the owner remove it, and the blur that the removal may send must not count
 * as leaving as well.
 */
export function TaskTextField({ initialText = '', label, placeholder, onCommit, onCancel, onLeave }: TaskTextFieldProps) {
  const [text, setText] = useState(initialText);
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const ended = useRef(false);

  useLayoutEffect(() => {
    if (fieldRef.current) autoGrow(fieldRef.current);
  }, [text]);

  // Preact turns `autoFocus` into the plain `autofocus` attribute, which
  // browsers honour at most once per document and never for an element added
  // later, so the focus is given here.
  useLayoutEffect(() => {
    const field = fieldRef.current;
    if (!field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  /** True for the first ending event only. */
  const end = () => {
    if (ended.current) return false;
    ended.current = true;
    return true;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // An Enter that confirms an input method's composition belongs to it.
    if (event.nativeEvent.isComposing) return;
    const key = keyOf(event);
    if (key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      if (end()) onCommit(event.currentTarget.value);
    } else if (key === 'Escape') {
      // Taken, so that nothing else on the page acts on this Escape.
      event.preventDefault();
      if (end()) onCancel();
    }
  };

  return (
    <textarea
      ref={fieldRef}
      className={styles.field}
      rows={1}
      value={text}
      placeholder={placeholder}
      aria-label={label}
      onChange={(event) => setText(event.currentTarget.value)}
      onKeyDown={onKeyDown}
      onBlur={(event) => {
        if (end()) onLeave(event.currentTarget.value);
      }}
    />
  );
}
