import type { Cue } from './types';

/** How many cues back from the latest started one are still checked for being on screen. */
export const LOOKBACK = 8;

const NONE: readonly Cue[] = Object.freeze([]);

/**
 * Cues on screen at time `t` (start ≤ t < end), in ascending order of start.
 * Runs every animation frame, so it is a binary search plus at most eight
 * comparisons; a long cue that started more than eight cues before the
 * latest one is therefore no longer found.
 */
export function activeCues(cues: readonly Cue[], t: number): readonly Cue[] {
  // Last cue whose start is at or before t; NaN finds none.
  let lo = 0;
  let hi = cues.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (cues[mid].start <= t) lo = mid + 1;
    else hi = mid;
  }
  const last = lo - 1;
  if (last < 0) return NONE;
  const first = Math.max(0, last - (LOOKBACK - 1));
  let found: Cue[] | null = null;
  for (let i = first; i <= last; i++) {
    const cue = cues[i];
    if (cue.end > t) (found ??= []).push(cue);
  }
  return found ?? NONE;
}

/** Whether two lookups found the same cues (same objects, same order). */
export function sameCues(a: readonly Cue[], b: readonly Cue[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
