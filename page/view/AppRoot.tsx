import { BrowserRouter, Route, Routes } from 'react-router';
import '../theme/theme.css';
import { TaskProvider } from '../store/TaskProvider';
import { ThemeProvider } from './ThemeProvider';
import { NotificationOutlet } from './NotificationOutlet';
import { PlannerPage } from './PlannerPage';
import { NotFoundPage } from './NotFoundPage';

/** Everything the page shows: theme, notifications beside the routes, planner at "/". */
export function AppRoot() {
  return (
    <ThemeProvider>
      <NotificationOutlet />
      <BrowserRouter>
        <Routes>
          <Route
            path="/"
            element={
              <TaskProvider>
                <PlannerPage />
              </TaskProvider>
            }
          />
          <Route path="*" element={<NotFoundPage />} />
        </Routes>
      </BrowserRouter>
    </ThemeProvider>
  );
}
