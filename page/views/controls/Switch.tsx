import { Icon } from './Icon';
import { cx } from './cx';

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Accessible name when no visible label is associated. */
  label?: string;
  disabled?: boolean;
  className?: string;
}

export function Switch({ checked, onChange, label, disabled = false, className }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      className={cx(
        'focus-ring relative h-8 w-[52px] shrink-0 rounded-full border-2 outline-none',
        'transition-colors duration-200 ease-emphasized disabled:pointer-events-none disabled:opacity-40',
        checked ? 'border-primary bg-primary' : 'border-outline bg-surface-container-highest',
        className,
      )}
    >
      <span
        className={cx(
          'absolute top-1/2 flex -translate-y-1/2 items-center justify-center rounded-full',
          'transition-all duration-200 ease-emphasized',
          // The border is inside the box, so positions are measured from its inner edge.
          checked
            ? 'left-[20px] h-6 w-6 bg-on-primary text-primary'
            : 'left-[4px] h-4 w-4 bg-outline',
        )}
      >
        {checked && <Icon name="check" size={16} />}
      </span>
    </button>
  );
}
