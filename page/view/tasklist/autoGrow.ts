/** Makes a text field exactly as tall as its content, so every line shows without a scroll bar. */
export function autoGrow(field: HTMLTextAreaElement | null): void {
  if (!field) return;
  field.style.height = 'auto';
  field.style.height = `${field.scrollHeight}px`;
}
