import { useEffect, useRef } from 'react';

/** Calls `tick` on every animation frame while mounted (and while `active`). */
export function useAnimationFrame(tick: (now: number) => void, active = true): void {
  const latest = useRef(tick);
  latest.current = tick;
  useEffect(() => {
    if (!active) return;
    let frame = requestAnimationFrame(function loop(now) {
      latest.current(now);
      frame = requestAnimationFrame(loop);
    });
    return () => cancelAnimationFrame(frame);
  }, [active]);
}
