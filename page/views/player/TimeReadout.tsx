import { useRef } from 'react';
import { readout } from '../../core/playback';
import { useStore } from '../../core/store';
import { clockText, cx } from '../controls';
import { usePlayerFrames } from './usePlayerFrames';

/**
 * "current / duration". The current part is read from the element on the player's
 * frames but written to the page only when the whole second changes, so playback
 * does not re-render anything.
 */
export function TimeReadout({
  compact = false,
  className,
}: {
  compact?: boolean;
  className?: string;
}) {
  const duration = useStore((s) => s.duration);
  const current = useRef<HTMLSpanElement>(null);
  const shown = useRef(0);

  usePlayerFrames(
    () => {
      const t = readout.currentTime;
      const whole = Number.isFinite(t) && t > 0 ? Math.trunc(t) : 0;
      if (whole !== shown.current && current.current) {
        shown.current = whole;
        current.current.textContent = clockText(whole);
      }
    },
    // Nothing to write before the next whole second.
    () => {
      const t = readout.currentTime;
      const rate = useStore.getState().rate;
      return Number.isFinite(t) && rate > 0 ? ((Math.floor(t) + 1 - t) * 1000) / rate : 0;
    },
  );

  return (
    <span
      data-testid="time-readout"
      className={cx(
        'whitespace-nowrap tabular-nums text-white/90',
        compact ? 'text-body-sm' : 'text-body-md',
        className,
      )}
    >
      <span ref={current}>0:00</span>
      {' / '}
      {clockText(duration)}
    </span>
  );
}
