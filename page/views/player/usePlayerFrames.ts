import { useEffect, useRef } from 'react';
import { playerFrames } from '../../core/playback';

/**
 * Calls `tick` on the player's frames while mounted: every frame while the video moves, and
 * once after each change of the element, never while it rests.
 */
export function usePlayerFrames(tick: (now: number) => void): void {
  const latest = useRef(tick);
  latest.current = tick;
  useEffect(() => playerFrames.subscribe((now) => latest.current(now)), []);
}
