import { ConfirmDialog } from '../theme/ConfirmDialog';
import styles from './PlannerPage.module.css';

export interface ClearAllDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(): void;
}

/** "Clear All Tasks" and the confirmation in front of the irreversible clear. */
export function ClearAllDialog({ open, onOpenChange, onConfirm }: ClearAllDialogProps) {
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      trigger={
        <button type="button" className={styles.clearAll}>
          Clear All Tasks
        </button>
      }
      title="Clear All Tasks"
      description="Are you sure you want to clear all tasks? This action cannot be undone."
      confirmLabel="Clear All"
      cancelLabel="Cancel"
      onConfirm={onConfirm}
      contentClassName={styles.dialog}
      confirmClassName={styles.confirm}
      cancelClassName={styles.cancel}
    />
  );
}
