import { useEffect, useId, useState } from 'react';
import { ConfirmDialog } from '../theme/ConfirmDialog';
import { useTaskContext } from '../store/TaskProvider';
import { raiseNotification } from '../store/notifications';
import { readPlanFile, restoreQuestion, restoreRefusal, type PlanFile } from '../store/planFile';
import { HOST_RESTORE_EVENT, restoreRequest } from './hostPlan';
import styles from './PlannerPage.module.css';

export const RESTORE_TITLE = 'Restore Plan';

/**
 * A file the host hands over for a restore (Restore From File…, --restore) is
 * read and checked whole before anything changes. A readable plan is offered
 * in a confirmation that says what replaces what; anything else is refused
 * with one notification naming the file and the reason.
 */
export function RestoreDialog() {
  const { restorePlan } = useTaskContext();
  const [plan, setPlan] = useState<PlanFile | null>(null);
  const [open, setOpen] = useState(false);
  const dialogId = useId();

  useEffect(() => {
    const onRestore = (event: Event) => {
      const request = restoreRequest((event as CustomEvent).detail);
      if (request === null) return;
      const reading = 'refusal' in request ? { ok: false as const, reason: request.refusal } : readPlanFile(request.text);
      if (!reading.ok) {
        const { title, description } = restoreRefusal(request.name, reading.reason);
        raiseNotification(title, description, 'destructive');
        return;
      }
      setPlan(reading.plan);
      setOpen(true);
    };
    window.addEventListener(HOST_RESTORE_EVENT, onRestore);
    return () => window.removeEventListener(HOST_RESTORE_EVENT, onRestore);
  }, []);

  if (plan === null) return null;
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={setOpen}
      id={dialogId}
      title={RESTORE_TITLE}
      description={restoreQuestion(plan)}
      confirmLabel="Replace"
      cancelLabel="Cancel"
      onConfirm={() => restorePlan(plan.lists, plan.day)}
      contentClassName={styles.dialog}
      confirmClassName={styles.confirm}
      cancelClassName={styles.cancel}
    />
  );
}
