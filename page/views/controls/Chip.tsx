import type { MouseEvent, ReactNode } from 'react';
import { Icon } from './Icon';
import type { IconName } from './icons';
import { cx } from './cx';

export interface ChipProps {
  children: ReactNode;
  /** Given only on filter chips; an action chip is a plain button, not a toggle. */
  selected?: boolean;
  onClick?: (e: MouseEvent<HTMLButtonElement>) => void;
  /** Leading icon, drawn at 18 px. */
  icon?: IconName | (string & {});
  className?: string;
}

export function Chip({ children, selected, onClick, icon, className }: ChipProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onClick}
      className={cx(
        'focus-ring inline-flex h-8 shrink-0 items-center gap-2 whitespace-nowrap rounded-lg border px-3 outline-none',
        'text-label-lg transition-colors',
        selected
          ? 'border-transparent bg-secondary-container text-on-secondary-container'
          : 'border-outline text-on-surface-variant hover:bg-on-surface/[.08]',
        className,
      )}
    >
      {icon && <Icon name={icon} size={18} />}
      {children}
    </button>
  );
}
