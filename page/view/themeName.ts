/** The storage key of the theme name. */
export const THEME_STORAGE_KEY = 'roriviv-theme';
export const DEFAULT_THEME = 'light';
