// Placeholder until the task list lands.
export function TaskList() {
  return null;
}
