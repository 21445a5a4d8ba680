import { useEffect } from 'react';
import styles from './NotFoundPage.module.css';

export function NotFoundPage({ pathname }: { pathname: string }) {
  useEffect(() => {
    console.error('404 Error: User attempted to access non-existent route:', pathname);
  }, [pathname]);

  return (
    <div className={styles.page}>
      <div className={styles.block}>
        <h1 className={styles.code}>404</h1>
        <p className={styles.message}>Oops! Page not found</p>
        {/* A plain link: the whole document reloads, so the planner starts with a fresh store. */}
        <a href="/" className={styles.home}>
          Return to Home
        </a>
      </div>
    </div>
  );
}
