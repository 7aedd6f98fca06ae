import { cx } from './cx';

/** The application icon; decorative wherever it appears, so it has no alternative text. */
export function AppIcon({ size = 28, className }: { size?: number; className?: string }) {
  return (
    <img
      src="/icon.png"
      alt=""
      width={size}
      height={size}
      draggable={false}
      className={cx('shrink-0 select-none rounded-lg', className)}
      style={{ width: size, height: size }}
    />
  );
}
