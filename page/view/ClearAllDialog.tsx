import { useId } from 'react';
import { ConfirmDialog } from '../theme/ConfirmDialog';
import styles from './PlannerPage.module.css';

export interface ClearAllDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(): void;
}

/** "Clear All Tasks" and the confirmation in front of the irreversible clear. */
export function ClearAllDialog({ open, onOpenChange, onConfirm }: ClearAllDialogProps) {
  const dialogId = useId();
  return (
    <>
      <button
        type="button"
        className={styles.clearAll}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={open ? dialogId : undefined}
        onClick={() => onOpenChange(!open)}
      >
        Clear All Tasks
      </button>
      <ConfirmDialog
        open={open}
        onOpenChange={onOpenChange}
        id={dialogId}
        title="Clear All Tasks"
        description="Are you sure you want to clear all tasks? You can undo this with Ctrl+Z."
        confirmLabel="Clear All"
        cancelLabel="Cancel"
        onConfirm={onConfirm}
        contentClassName={styles.dialog}
        confirmClassName={styles.confirm}
        cancelClassName={styles.cancel}
      />
    </>
  );
}
