// Where the planner's own keys (undo, redo, day navigation) apply, shared so
// that every one of them treats text fields and dialogs alike.

/** Whether the target edits text, and so keeps editing keys to itself. */
export function editsText(target: Element): boolean {
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'reset', 'submit'].includes(target.type);
}

/** Where the keys do nothing to the planner: a dialog has the user's attention, not the planner behind it. */
export function keepsOwnKeys(target: Element): boolean {
  return target instanceof HTMLSelectElement || target.closest('[role="dialog"], [role="alertdialog"]') !== null;
}
