import '../theme/theme.css';
import { TaskProvider } from '../store/TaskProvider';
import { ThemeProvider } from './ThemeProvider';
import { NotificationOutlet } from './NotificationOutlet';
import { PlannerPage } from './PlannerPage';
import { NotFoundPage } from './NotFoundPage';
import { usePathname } from './usePathname';

/** Everything the page shows: theme, notifications beside the page, planner at "/". */
export function AppRoot() {
  const pathname = usePathname();
  return (
    <ThemeProvider>
      <NotificationOutlet />
      {pathname === '/' ? (
        <TaskProvider>
          <PlannerPage />
        </TaskProvider>
      ) : (
        <NotFoundPage pathname={pathname} />
      )}
    </ThemeProvider>
  );
}
