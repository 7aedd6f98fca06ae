import type { ReactNode } from 'react';

export interface DialogFieldProps {
  label: ReactNode;
  /** Shown at the right of the label, for values that change while shown. */
  value?: ReactNode;
  children: ReactNode;
}

/** A label line with an optional value, above its control; fields stand 16 px apart. */
export function DialogField({ label, value, children }: DialogFieldProps) {
  return (
    <div className="mt-4 first:mt-0">
      <div className="mb-2 flex items-baseline justify-between gap-4">
        <span className="text-title-sm text-on-surface">{label}</span>
        {value !== undefined && (
          <span className="text-label-lg tabular-nums text-primary">{value}</span>
        )}
      </div>
      {children}
    </div>
  );
}
