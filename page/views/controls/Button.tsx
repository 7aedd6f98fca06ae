import type { MouseEvent, ReactNode } from 'react';
import { Icon } from './Icon';
import type { IconName } from './icons';
import { cx } from './cx';

export type ButtonVariant = 'filled' | 'tonal' | 'outlined' | 'text';

export interface ButtonProps {
  children: ReactNode;
  onClick?: (e: MouseEvent<HTMLButtonElement>) => void;
  variant?: ButtonVariant;
  /** Leading icon, drawn at 18 px. */
  icon?: IconName | (string & {});
  disabled?: boolean;
  danger?: boolean;
  /** Set on buttons that open a menu: its name, and whether that menu is open now. */
  menu?: { name: string; expanded: boolean };
  className?: string;
}

function variantClasses(variant: ButtonVariant, danger: boolean): string {
  switch (variant) {
    case 'filled':
      return cx(
        danger ? 'bg-error text-on-error' : 'bg-primary text-on-primary',
        'hover:shadow-md hover:brightness-110',
      );
    case 'tonal':
      return cx(
        danger
          ? 'bg-error-container text-on-error-container'
          : 'bg-secondary-container text-on-secondary-container',
        'hover:brightness-95',
      );
    case 'outlined':
      return 'border border-outline text-primary hover:bg-primary/[.08]';
    case 'text':
      return cx(danger ? 'text-error' : 'text-primary', 'hover:bg-primary/[.08]');
  }
}

export function Button({
  children,
  onClick,
  variant = 'filled',
  icon,
  disabled = false,
  danger = false,
  menu,
  className,
}: ButtonProps) {
  return (
    <button
      type="button"
      disabled={disabled}
      aria-haspopup={menu ? 'menu' : undefined}
      aria-expanded={menu?.expanded}
      data-menu-button={menu?.name}
      onClick={onClick}
      className={cx(
        'focus-ring inline-flex h-10 shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-full outline-none',
        'text-label-lg transition-all duration-200 ease-emphasized active:scale-[.96]',
        'disabled:pointer-events-none disabled:opacity-40',
        icon ? 'pl-4 pr-6' : 'px-6',
        variantClasses(variant, danger),
        className,
      )}
    >
      {icon && <Icon name={icon} size={18} />}
      {children}
    </button>
  );
}
