import type { ReactNode } from 'react';
import { cx } from '../controls';

/** A rounded card of setting rows, with an optional heading. */
export function SectionCard({
  title,
  desc,
  children,
  className,
}: {
  title?: string;
  desc?: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section
      aria-label={title}
      className={cx('overflow-hidden rounded-m3-lg bg-surface-container', className)}
    >
      {title !== undefined && (
        <header className="px-5 pb-1 pt-5">
          <h3 className="text-title-md text-on-surface">{title}</h3>
          {desc !== undefined && (
            <p className="mt-0.5 text-body-sm text-on-surface-variant">{desc}</p>
          )}
        </header>
      )}
      <div className="divide-y divide-outline-variant/40">{children}</div>
    </section>
  );
}

/**
 * One setting: its title and description on the left, the control on the
 * right. When the column is too narrow for both, the control wraps below.
 */
export function SettingRow({
  title,
  desc,
  children,
}: {
  title: string;
  desc?: string;
  children?: ReactNode;
}) {
  return (
    <div
      data-setting={title}
      className="flex min-h-16 flex-wrap items-center justify-between gap-x-6 gap-y-3 px-5 py-3"
    >
      <div className="min-w-[200px] flex-1">
        <div className="text-body-lg text-on-surface">{title}</div>
        {desc !== undefined && <div className="text-body-sm text-on-surface-variant">{desc}</div>}
      </div>
      {children}
    </div>
  );
}
