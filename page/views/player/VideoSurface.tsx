import { useState } from 'react';
import type { KeyboardEvent, PointerEvent } from 'react';
import { useT } from '../../core/i18n';
import { readout, unturned, usePlayerVideo } from '../../core/playback';
import { useCurrentItem, useStore } from '../../core/store';
import { cx } from '../controls';
import { ErrorPanel } from './ErrorPanel';
import { FlashIcon, type FlashState } from './FlashIcon';
import { SeekBubble, type BubbleState } from './SeekBubble';
import { OPENING_SPINNER_DELAY_MS, Spinner } from './Spinner';
import { SubtitleOverlay } from './SubtitleOverlay';
import { SyncBanner } from './SyncBanner';
import { useSurfaceGestures } from './useSurfaceGestures';
import { videoStyle } from './videoStyle';

export interface VideoSurfaceProps {
  /** Whether the overlays are visible; while they are not, the cursor is hidden. */
  overlaysVisible: boolean;
  /** Every pointer move over the surface counts as activity. */
  onPointerMoved: (e: PointerEvent) => void;
  /** Keys on the focused surface (Shift+F10 and the Menu key raise the player menu). */
  onKeyDown?: (e: KeyboardEvent<HTMLDivElement>) => void;
}

const currentTime = () => readout.currentTime;

/**
 * The page's one video element with everything drawn over it: subtitles,
 * spinner, flash badge, seek bubble and the error card.
 */
export function VideoSurface({ overlaysVisible, onPointerMoved, onKeyDown }: VideoSurfaceProps) {
  const t = useT();
  const video = usePlayerVideo();
  const item = useCurrentItem();
  const adjust = useStore((s) => s.adjust);
  const turn = useStore((s) => unturned(s.facts, s.videoSize));
  const loading = useStore((s) => s.loading);
  const buffering = useStore((s) => s.buffering);
  const error = useStore((s) => s.error);
  const fade = useStore((s) => s.entrance === 'inside');

  const [flash, setFlash] = useState<FlashState | null>(null);
  const [bubble, setBubble] = useState<BubbleState | null>(null);

  const gestures = useSurfaceGestures({
    onActivity: onPointerMoved,
    onFlash: (icon) => setFlash({ icon, key: performance.now() }),
    onSeekBubble: (side, seconds) =>
      setBubble({ side, text: `${side === 'l' ? '-' : '+'}${seconds}s`, key: performance.now() }),
  });

  const zoomed = adjust.zoom > 1;

  return (
    // A stop of its own in the Tab order: the player's keys and its menu act
    // on the video, and a keyboard user needs somewhere to stand for them.
    <div
      data-testid="video-surface"
      role="group"
      aria-label={t('video')}
      tabIndex={0}
      onKeyDown={onKeyDown}
      className={cx(
        'absolute inset-0 overflow-hidden bg-black outline-none focus-visible:outline focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-primary',
        !overlaysVisible ? 'cursor-none' : zoomed && 'cursor-grab active:cursor-grabbing',
      )}
      // A picture the page turns a quarter itself sizes its box from this one's.
      style={turn === 90 || turn === 270 ? { containerType: 'size' } : undefined}
      {...gestures}
    >
      <video
        ref={video.ref}
        data-testid="player-video"
        crossOrigin="anonymous"
        playsInline
        preload="auto"
        draggable={false}
        onDragStart={(e) => e.preventDefault()}
        className={cx(
          'h-full w-full bg-black',
          // Hidden at once on a source change. The picture then appears at once for a video
          // handed in from outside, and with a short fade for one chosen in the window; a
          // longer fade would also keep the engine's main thread painting while it should be
          // delivering the video's data.
          video.shown ? cx('opacity-100', fade && 'transition-opacity duration-150') : 'opacity-0',
        )}
        style={videoStyle(adjust, turn)}
      />
      <SubtitleOverlay getTime={currentTime} barsShown={overlaysVisible} />
      <SyncBanner />
      {(loading || buffering) && !error && (
        // Buffering is already reported late by the engine's wiring; an open waits here.
        <Spinner delayMs={buffering ? 0 : OPENING_SPINNER_DELAY_MS} />
      )}
      <FlashIcon flash={flash} />
      <SeekBubble bubble={bubble} />
      {error !== null && item && <ErrorPanel item={item} message={error} />}
    </div>
  );
}
