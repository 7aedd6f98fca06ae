import type { MouseEvent } from 'react';
import { Icon } from './Icon';
import type { IconName } from './icons';
import { cx } from './cx';

export type IconButtonVariant = 'standard' | 'filled' | 'tonal' | 'outlined';
export type IconButtonSize = 'sm' | 'md' | 'lg';

export interface IconButtonProps {
  icon: IconName | (string & {});
  onClick?: (e: MouseEvent<HTMLButtonElement>) => void;
  /** Tooltip and accessible name. */
  title: string;
  variant?: IconButtonVariant;
  size?: IconButtonSize;
  active?: boolean;
  /** Set on toggles: exposes their on/off state to assistive technology. */
  pressed?: boolean;
  fill?: boolean;
  disabled?: boolean;
  onContextMenu?: (e: MouseEvent<HTMLButtonElement>) => void;
  /** Set on buttons that open a menu: its name, and whether that menu is open now. */
  menu?: { name: string; expanded: boolean };
  className?: string;
}

const SIZES: Record<IconButtonSize, { box: string; icon: number }> = {
  sm: { box: 'h-8 w-8', icon: 20 },
  md: { box: 'h-10 w-10', icon: 24 },
  lg: { box: 'h-14 w-14', icon: 28 },
};

// Filled and tonal buttons morph: squarish at rest, round on hover, tighter while pressed.
const MORPH = 'rounded-[14px] hover:rounded-full active:rounded-[10px]';

const VARIANTS: Record<IconButtonVariant, string> = {
  standard: 'rounded-full hover:bg-on-surface/[.08] active:bg-on-surface/[.12]',
  filled: cx(MORPH, 'bg-primary text-on-primary hover:shadow-md hover:brightness-110'),
  tonal: cx(MORPH, 'bg-secondary-container text-on-secondary-container hover:brightness-95'),
  outlined:
    'rounded-full border border-outline text-on-surface-variant hover:bg-on-surface/[.08] active:bg-on-surface/[.12]',
};

export function IconButton({
  icon,
  onClick,
  title,
  variant = 'standard',
  size = 'md',
  active = false,
  pressed,
  fill = false,
  disabled = false,
  onContextMenu,
  menu,
  className,
}: IconButtonProps) {
  const s = SIZES[size];
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      aria-haspopup={menu ? 'menu' : undefined}
      aria-expanded={menu?.expanded}
      data-menu-button={menu?.name}
      disabled={disabled}
      onClick={onClick}
      onContextMenu={onContextMenu}
      className={cx(
        'focus-ring inline-flex shrink-0 items-center justify-center outline-none',
        'transition-all duration-200 ease-emphasized active:scale-90',
        'disabled:pointer-events-none disabled:opacity-40',
        s.box,
        VARIANTS[variant],
        variant === 'standard' && (active ? 'text-primary' : 'text-on-surface-variant'),
        className,
      )}
    >
      <Icon name={icon} size={s.icon} fill={fill || active} />
    </button>
  );
}
