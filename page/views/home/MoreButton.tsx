import type { MouseEvent } from 'react';
import { useT } from '../../core/i18n';
import { Icon, cx } from '../controls';

/** The small corner button of a card or row, shown while the pointer is over it. */
export function MoreButton({
  onClick,
  className,
  onHover = true,
}: {
  onClick: (e: MouseEvent<HTMLElement>) => void;
  className?: string;
  /** Shown only while the pointer is over the surrounding card. */
  onHover?: boolean;
}) {
  const t = useT();
  return (
    <button
      type="button"
      title={t('more')}
      aria-label={t('more')}
      onClick={(e) => {
        e.stopPropagation();
        onClick(e);
      }}
      className={cx(
        'focus-ring flex h-8 w-8 shrink-0 items-center justify-center rounded-full outline-none transition-opacity duration-200',
        onHover && 'opacity-0 focus-visible:opacity-100 group-hover:opacity-100',
        className,
      )}
    >
      <Icon name="more_vert" size={18} />
    </button>
  );
}
