import type { MouseEvent } from 'react';
import { useT } from '../../core/i18n';
import { Icon, cx } from '../controls';
import { useMenuExpanded } from '../menus';

/** The small corner button of a card or row, shown while the pointer is over it. */
export function MoreButton({
  onClick,
  className,
  onHover = true,
  menuName,
}: {
  onClick: (e: MouseEvent<HTMLElement>) => void;
  className?: string;
  /** Shown only while the pointer is over the surrounding card. */
  onHover?: boolean;
  /**
   * Names the menu it opens, for `aria-expanded`. Without a name it is the
   * pointer's shortcut on an item that keys reach whole (Shift+F10 there):
   * nothing focusable, since such an item may hold nothing focusable.
   */
  menuName?: string;
}) {
  const t = useT();
  const expanded = useMenuExpanded(menuName ?? '');
  // The card under the button has its own click (play); the menu must not trigger it.
  const open = (e: MouseEvent<HTMLElement>) => {
    e.stopPropagation();
    onClick(e);
  };
  if (menuName === undefined)
    return (
      <span
        aria-hidden="true"
        title={t('more')}
        onClick={open}
        className={cx(
          'flex h-8 w-8 shrink-0 cursor-pointer items-center justify-center rounded-full transition-opacity duration-200',
          onHover && 'opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100',
          className,
        )}
      >
        <Icon name="more_vert" size={18} />
      </span>
    );
  return (
    <button
      type="button"
      title={t('more')}
      aria-label={t('more')}
      aria-haspopup="menu"
      aria-expanded={expanded}
      data-menu-button={menuName}
      onClick={open}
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
