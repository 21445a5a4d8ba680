import { forwardRef, type ButtonHTMLAttributes } from 'react';
import styles from './Button.module.css';
import { classNames } from './classNames';

export type ButtonKind = 'filled' | 'outline';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /** "filled" (the default) or "outline" (adds a 1 px border). */
  kind?: ButtonKind;
}

/** The page's base button; the control using it sets the colours through `className`. */
export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { kind = 'filled', className, type = 'button', ...rest },
  ref,
) {
  return <button ref={ref} type={type} className={classNames(styles.button, kind === 'outline' && styles.outline, className)} {...rest} />;
});
