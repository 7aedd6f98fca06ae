import type { MouseEvent, ReactNode } from 'react';
import { startDragging, toggleMaximize } from '../../core/shell';

/**
 * Handlers of a window-drag region: a primary press on the region itself (not
 * on a button inside it) moves the window, a double-click toggles maximise.
 * The second press of a double-click does not start a move, so the native
 * drag cannot swallow the double-click.
 */
export const dragRegionHandlers = {
  'data-drag-region': '',
  onMouseDown: (e: MouseEvent<HTMLElement>) => {
    if (e.button !== 0 || e.target !== e.currentTarget || e.detail > 1) return;
    startDragging().catch(() => {});
  },
  onDoubleClick: (e: MouseEvent<HTMLElement>) => {
    if (e.target !== e.currentTarget) return;
    toggleMaximize().catch(() => {});
  },
} as const;

export function DragRegion({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <div {...dragRegionHandlers} className={className}>
      {children}
    </div>
  );
}
