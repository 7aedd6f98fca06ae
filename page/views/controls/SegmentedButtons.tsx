import { Icon } from './Icon';
import type { IconName } from './icons';
import { cx } from './cx';

export interface SegmentOption<T extends string | number> {
  value: T;
  label: string;
  icon?: IconName | (string & {});
}

export interface SegmentedButtonsProps<T extends string | number> {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  /** Accessible name of the group; the visible label beside it, as a rule. */
  label: string;
  className?: string;
}

export function SegmentedButtons<T extends string | number>({
  value,
  options,
  onChange,
  label,
  className,
}: SegmentedButtonsProps<T>) {
  return (
    <div
      role="group"
      aria-label={label}
      className={cx(
        'inline-flex shrink-0 divide-x divide-outline overflow-hidden rounded-full border border-outline',
        className,
      )}
    >
      {options.map((o) => {
        const selected = o.value === value;
        return (
          <button
            key={String(o.value)}
            type="button"
            aria-pressed={selected}
            onClick={() => onChange(o.value)}
            className={cx(
              'focus-ring inline-flex h-10 items-center justify-center gap-2 whitespace-nowrap px-4 outline-none focus-visible:-outline-offset-2',
              'text-label-lg transition-all duration-200 ease-emphasized active:scale-[.97]',
              selected
                ? 'bg-secondary-container text-on-secondary-container'
                : 'text-on-surface hover:bg-on-surface/[.08]',
            )}
          >
            {selected ? (
              <Icon name="check" size={18} className="animate-pop" />
            ) : (
              o.icon && <Icon name={o.icon} size={18} />
            )}
            {o.label}
          </button>
        );
      })}
    </div>
  );
}
