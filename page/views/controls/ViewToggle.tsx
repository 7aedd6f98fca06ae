import { useT } from '../../core/i18n';
import { Icon } from './Icon';
import { cx } from './cx';

export type ViewMode = 'list' | 'grid';

export interface ViewToggleProps {
  value: ViewMode;
  onChange: (value: ViewMode) => void;
  className?: string;
}

const SEGMENTS = [
  { value: 'list', icon: 'view_list', text: 'viewList' },
  { value: 'grid', icon: 'grid_view', text: 'viewGrid' },
] as const;

export function ViewToggle({ value, onChange, className }: ViewToggleProps) {
  const t = useT();
  return (
    <div
      role="group"
      aria-label={t('viewMode')}
      className={cx(
        'relative inline-flex h-10 shrink-0 overflow-hidden rounded-full border border-outline',
        className,
      )}
    >
      <span
        aria-hidden="true"
        className={cx(
          'absolute inset-y-0 left-0 w-1/2 bg-secondary-container transition-transform duration-300 ease-emphasized',
          value === 'grid' ? 'translate-x-full' : 'translate-x-0',
        )}
      />
      {SEGMENTS.map((s) => {
        const selected = s.value === value;
        return (
          <button
            key={s.value}
            type="button"
            title={t(s.text)}
            aria-label={t(s.text)}
            aria-pressed={selected}
            onClick={() => onChange(s.value)}
            className={cx(
              'focus-ring relative flex w-12 items-center justify-center outline-none focus-visible:-outline-offset-2',
              'transition-colors duration-300 ease-emphasized',
              selected
                ? 'text-on-secondary-container'
                : 'text-on-surface-variant hover:bg-on-surface/[.08]',
            )}
          >
            <Icon name={s.icon} size={20} fill={selected} />
          </button>
        );
      })}
    </div>
  );
}
