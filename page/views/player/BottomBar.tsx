import { useRef } from 'react';
import { useStore } from '../../core/store';
import { cx } from '../controls';
import type { BarHandlers } from './useAutoHide';
import { CompactControlBar, ControlBar } from './ControlBar';
import { barVisibility } from './overlayStyles';
import { BarsDrawn, useDrawn } from './barsDrawn';
import { useMeasuredBar } from './barCover';

export interface BottomBarProps extends BarHandlers {
  visible: boolean;
}

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

/** The controls over the bottom of the video, on a gradient that fades up 64 px above them. */
export function BottomBar({ visible, ...bar }: BottomBarProps) {
  const mini = useStore((s) => s.mini);
  const drawn = useDrawn(visible);
  const ref = useRef<HTMLDivElement>(null);
  useMeasuredBar('bottom', ref);
  return (
    <div
      ref={ref}
      data-testid="player-bottom-bar"
      {...bar}
      onPointerDown={stop}
      onPointerUp={stop}
      onDoubleClick={stop}
      className={cx(
        'absolute inset-x-0 bottom-0 z-20 bg-gradient-to-t from-black/80 via-black/50 to-transparent pt-16',
        barVisibility(visible),
      )}
    >
      <BarsDrawn.Provider value={drawn}>
        {mini ? <CompactControlBar /> : <ControlBar />}
      </BarsDrawn.Provider>
    </div>
  );
}
