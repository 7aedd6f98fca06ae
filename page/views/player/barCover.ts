import { useEffect, useSyncExternalStore, type RefObject } from 'react';

// The bars publish how tall their controls are, and the subtitle overlay reads
// it to step aside; neither needs to know where the other sits in the tree.
type Side = 'top' | 'bottom';
let heights: Readonly<Record<Side, number>> = { top: 0, bottom: 0 };
const listeners = new Set<() => void>();

function publish(side: Side, px: number) {
  if (heights[side] === px) return;
  heights = { ...heights, [side]: px };
  listeners.forEach((l) => l());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The latest heights of the bars' controls (0 for a bar that is not mounted). */
export function useBarHeights(): Readonly<Record<Side, number>> {
  return useSyncExternalStore(subscribe, () => heights);
}

/**
 * Measures the bar at `ref` for the overlay: its content box, so the bottom
 * bar's gradient padding above the controls does not count as covered.
 */
export function useMeasuredBar(side: Side, ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const measure = () => {
      const style = getComputedStyle(el);
      const pad = side === 'bottom' ? parseFloat(style.paddingTop) || 0 : 0;
      publish(side, Math.max(0, el.getBoundingClientRect().height - pad));
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    return () => {
      observer?.disconnect();
      publish(side, 0);
    };
  }, [side, ref]);
}
