import type { VideoFile } from '../document/types';

/** The queue entry being played, or null. */
export function currentItem(s: { queue: readonly VideoFile[]; index: number }): VideoFile | null {
  return s.index >= 0 ? (s.queue[s.index] ?? null) : null;
}
