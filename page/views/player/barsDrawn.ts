import { createContext, useContext, useEffect, useState } from 'react';
import { BAR_FADE_MS } from './overlayStyles';

/**
 * Whether the bar around the caller can be seen at all: false once it has faded out. What
 * follows the video on it (the seek bar, the time readout) rests meanwhile, so a video playing
 * under hidden bars asks the page for no frames, and catches up on the first frame it is back.
 */
export const BarsDrawn = createContext(true);

export function useBarsDrawn(): boolean {
  return useContext(BarsDrawn);
}

/** `visible`, held true until the fade-out that follows hiding has ended. */
export function useDrawn(visible: boolean): boolean {
  const [faded, setFaded] = useState(!visible);
  useEffect(() => {
    if (visible) {
      setFaded(false);
      return undefined;
    }
    const timer = setTimeout(() => setFaded(true), BAR_FADE_MS);
    return () => clearTimeout(timer);
  }, [visible]);
  return visible || !faded;
}
