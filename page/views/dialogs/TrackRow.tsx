import type { KeyboardEvent } from 'react';
import { Icon, cx } from '../controls';
import { focusIfThere, stepIndex, type Step } from '../focus';

const STEPS: Readonly<Record<string, Step>> = {
  ArrowDown: 'next',
  ArrowRight: 'next',
  ArrowUp: 'prev',
  ArrowLeft: 'prev',
};

/**
 * Keys of a group of track rows, put on the group: the arrows move round the
 * rows and choose as they go, so the group needs only its one Tab stop.
 */
export function trackKeys(choose: (row: number) => void) {
  return (e: KeyboardEvent<HTMLElement>) => {
    const step = STEPS[e.key];
    const rows = [...e.currentTarget.querySelectorAll<HTMLElement>('[role="radio"]')];
    if (!step || rows.length === 0 || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const at = rows.indexOf(document.activeElement as HTMLElement);
    const to = stepIndex(
      rows.map(() => true),
      at,
      step,
    );
    focusIfThere(rows[to]);
    choose(to);
  };
}

/** A 48 px radio row of a track list (subtitle or audio tracks). */
export function TrackRow({
  label,
  selected,
  onSelect,
  tabStop = selected,
}: {
  label: string;
  selected: boolean;
  onSelect: () => void;
  /** The group's one Tab stop: its checked row, unless none is checked. */
  tabStop?: boolean;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      tabIndex={tabStop ? 0 : -1}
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
