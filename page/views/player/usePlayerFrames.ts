import { useEffect, useRef } from 'react';
import { playerFrames } from '../../core/playback';
import { useBarsDrawn } from './barsDrawn';

/**
 * Calls `tick` on the player's frames while mounted and its bar can be seen: while the video
 * moves, at most every `every()` ms (by default on each of the video's frames), and once after
 * each change of the element (or the bar's return), never while it rests.
 */
export function usePlayerFrames(tick: (now: number) => void, every?: () => number): void {
  const latest = useRef({ tick, every });
  latest.current = { tick, every };
  const drawn = useBarsDrawn();
  // No pace of its own (0) leaves the clock at the video's frame time.
  useEffect(
    () =>
      drawn
        ? playerFrames.subscribe(
            (now) => latest.current.tick(now),
            () => latest.current.every?.() ?? 0,
          )
        : undefined,
    [drawn],
  );
}
