import { useEffect, useState } from 'react';
import { useT } from '../../core/i18n';

/**
 * How long a video may take to open before the ring appears. Most open within it, and until
 * their first frame the web engine's main thread, which also hands the media its data, is
 * better left without a ring to draw on every display frame.
 */
export const OPENING_SPINNER_DELAY_MS = 300;

/** The 56 px ring shown while a video opens or waits for data, after `delayMs`. */
export function Spinner({ delayMs = 0 }: { delayMs?: number }) {
  const t = useT();
  const [due, setDue] = useState(delayMs <= 0);
  useEffect(() => {
    if (due) return;
    const timer = setTimeout(() => setDue(true), delayMs);
    return () => clearTimeout(timer);
  }, [due, delayMs]);
  if (!due) return null;
  return (
    <div className="pointer-events-none absolute inset-0 z-10 flex items-center justify-center">
      <div
        role="progressbar"
        aria-busy="true"
        aria-label={t('loading')}
        data-testid="player-spinner"
        className="h-14 w-14 animate-spin rounded-full border-4 border-white/20 border-t-primary"
      />
    </div>
  );
}
