import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { playerFrames } from '../../../core/playback';
import { useCurrentItem, useStore } from '../../../core/store';
import { fileTime } from '../../../core/subtitles';
import { adjustTransform } from '../videoStyle';
import { pictureRect, type Rect } from './picture';
import type { StartRenderer, SubtitleRenderer } from './types';

export interface StyledSubtitlesProps {
  /** The ASS or SSA script to draw. */
  script: string;
  /** The video element's current time in seconds. */
  getTime: () => number;
  /** The renderer could not start or stopped working: the caller shows plain lines instead. */
  onFailed: (reason: unknown) => void;
  /** Tests hand in their own renderer; the player loads libass on first use. */
  start?: StartRenderer;
}

const loadLibass: StartRenderer = async (canvas, script, onLost, video) => {
  const { startLibass } = await import('./libass');
  return startLibass(canvas, script, onLost, video);
};

/**
 * A styled script drawn by a renderer on a canvas over the picture. The canvas covers the
 * picture's rectangle inside the surface and takes the video's own transform, so zoom, pan,
 * rotation and flips move the signs with what they belong to.
 */
export function StyledSubtitles({
  script,
  getTime,
  onFailed,
  start = loadLibass,
}: StyledSubtitlesProps) {
  const adjust = useStore((s) => s.adjust);
  const videoSize = useStore((s) => s.videoSize);
  const delay = useStore((s) => s.subDelay);
  const scale = useStore((s) => s.subScale);
  // The video's own fonts go with its script: another video starts another renderer.
  const video = useCurrentItem()?.path ?? null;
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [renderer, setRenderer] = useState<SubtitleRenderer | null>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });

  // The latest values for callbacks that outlive a render.
  const latest = useRef({ getTime, onFailed, script });
  useLayoutEffect(() => {
    latest.current = { getTime, onFailed, script };
  });

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return undefined;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const rect: Rect = pictureRect(size, videoSize, adjust.fit);
  const hasSize = rect.width > 0 && rect.height > 0;

  // One renderer for the life of the canvas, started once the picture has a size: the worker
  // takes the canvas's size as it starts. A new script goes to the running one.
  useEffect(() => {
    const el = canvas.current;
    if (!el || !hasSize) return undefined;
    const ratio = window.devicePixelRatio || 1;
    el.width = Math.max(1, Math.round(el.clientWidth * ratio));
    el.height = Math.max(1, Math.round(el.clientHeight * ratio));
    let live: SubtitleRenderer | null = null;
    let gone = false;
    const lost = (reason: unknown) => {
      if (!gone) latest.current.onFailed(reason);
    };
    held.current = latest.current.script;
    start(el, held.current, lost, video).then((r) => {
      if (gone) r.destroy();
      else setRenderer((live = r));
    }, lost);
    return () => {
      gone = true;
      live?.destroy();
      setRenderer(null);
    };
  }, [start, hasSize, video]);

  // The script the renderer holds, so that its own start is not sent again.
  const held = useRef<string | null>(null);
  useEffect(() => {
    if (!renderer || held.current === script) return;
    held.current = script;
    renderer.setTrack(script);
  }, [renderer, script]);

  useEffect(() => {
    if (!renderer || !hasSize) return;
    renderer.setSize(rect.width, rect.height, window.devicePixelRatio || 1);
    playerFrames.wake();
  }, [renderer, hasSize, rect.width, rect.height]);

  // The player's frame loop runs at the video's own frame rate while it plays, and once
  // after every seek or change, so a paused picture costs nothing.
  useEffect(() => {
    if (!renderer) return undefined;
    const tick = () => {
      const now = latest.current.getTime();
      if (Number.isFinite(now)) renderer.setTime(fileTime(now, { delay, scale }));
    };
    tick();
    return playerFrames.subscribe(tick);
  }, [renderer, delay, scale]);

  return (
    <div
      ref={box}
      data-testid="subtitle-styled"
      data-ready={renderer ? 'true' : 'false'}
      aria-hidden="true"
      className="pointer-events-none absolute inset-0"
      style={{ transform: adjustTransform(adjust) }}
    >
      <canvas
        ref={canvas}
        className="absolute"
        style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
      />
    </div>
  );
}
