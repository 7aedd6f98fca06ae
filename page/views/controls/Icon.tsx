import { ICONS, isIconName } from './icons';
import type { IconName } from './icons';
import { cx } from './cx';

export interface IconProps {
  /** An icon-map name; menus carry names as plain strings, unknown ones draw nothing. */
  name: IconName | (string & {});
  /** Fill the drawing with the text colour, for entries that are drawn solid. */
  fill?: boolean;
  size?: number;
  className?: string;
}

export function Icon({ name, fill = false, size = 24, className }: IconProps) {
  if (!isIconName(name)) return null;
  const entry: { draw: (typeof ICONS)[IconName]['draw']; solid?: true } = ICONS[name];
  const Draw = entry.draw;
  return (
    <Draw
      size={size}
      // Thin strokes vanish at small sizes.
      strokeWidth={size <= 18 ? 2.2 : 2}
      fill={fill && entry.solid ? 'currentColor' : 'none'}
      aria-hidden="true"
      focusable="false"
      className={cx('shrink-0', className)}
      data-icon={name}
    />
  );
}
