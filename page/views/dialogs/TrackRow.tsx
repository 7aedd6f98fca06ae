import { Icon, cx } from '../controls';

/** A 48 px radio row of a track list (subtitle or audio tracks). */
export function TrackRow({
  label,
  selected,
  onSelect,
}: {
  label: string;
  selected: boolean;
  onSelect: () => void;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      onClick={onSelect}
      className={cx(
        'focus-ring flex h-12 w-full items-center gap-3 rounded-m3-sm px-3 text-left outline-none',
        selected
          ? 'bg-secondary-container text-on-secondary-container'
          : 'text-on-surface hover:bg-on-surface/[.08]',
      )}
    >
      <Icon
        name={selected ? 'radio_button_checked' : 'radio_button_unchecked'}
        size={20}
        className={selected ? 'text-primary' : 'text-on-surface-variant'}
      />
      <span className="min-w-0 flex-1 truncate text-body-lg">{label}</span>
    </button>
  );
}
