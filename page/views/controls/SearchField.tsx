import { useT } from '../../core/i18n';
import { Icon } from './Icon';
import { IconButton } from './IconButton';
import { cx } from './cx';

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  /** Shown while empty, and the field's accessible name. */
  label: string;
  className?: string;
}

/** A pill search field whose clear button shows once something is typed. */
export function SearchField({ value, onChange, label, className }: SearchFieldProps) {
  const t = useT();
  return (
    <label
      className={cx(
        'flex h-10 items-center gap-2 rounded-full bg-surface-container-highest pl-3 pr-1 text-on-surface-variant focus-within:ring-2 focus-within:ring-primary',
        className,
      )}
    >
      <Icon name="search" size={20} />
      <input
        type="search"
        value={value}
        onChange={(e) => onChange(e.currentTarget.value)}
        placeholder={label}
        aria-label={label}
        className="min-w-0 flex-1 bg-transparent text-body-md text-on-surface outline-none placeholder:text-on-surface-variant [&::-webkit-search-cancel-button]:hidden"
      />
      {value && (
        <IconButton icon="close" size="sm" title={t('clear')} onClick={() => onChange('')} />
      )}
    </label>
  );
}
