import type { ReactNode } from 'react';

// Placeholder until the page-wide drag context lands.
export function PlannerDndContext({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
