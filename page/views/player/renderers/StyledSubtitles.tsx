import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { playerFrames } from '../../../core/playback';
import { useCurrentItem, useStore } from '../../../core/store';
import { fileTime } from '../../../core/subtitles';
import type { BarCover } from '../subtitlePlacement';
import { adjustTransform } from '../videoStyle';
import { pictureRect, seenPicture, type Rect } from './picture';
import { liftScript, NO_LIFT, readLiftable, styledLift, type Lift } from './styledLift';
import type { StartRenderer, SubtitleRenderer } from './types';

export interface StyledSubtitlesProps {
  /** The ASS or SSA script to draw. */
  script: string;
  /** The video element's current time in seconds. */
  getTime: () => number;
  /** The renderer could not start or stopped working: the caller shows plain lines instead. */
  onFailed: (reason: unknown) => void;
  /** What the bars cover while shown: the script's edge lines step aside for them. */
  bars?: BarCover;
  /** Tests hand in their own renderer; the player loads libass on first use. */
  start?: StartRenderer;
}

const HIDDEN_BARS: BarCover = { shown: false, top: 0, bottom: 0 };

/** How long the edge lines take to step aside or back. */
export const LIFT_MS = 200;
/** Each step is a new script for the renderer, so a few are enough to look smooth. */
const LIFT_STEPS = 5;

/** `target`, reached in a few eased steps from wherever the lift stands when it changes. */
function useSteppedLift(target: Lift): Lift {
  const [lift, setLift] = useState(target);
  const now = useRef(lift);
  now.current = lift;
  useEffect(() => {
    const from = now.current;
    if (from.bottom === target.bottom && from.top === target.top) return undefined;
    let step = 0;
    const timer = setInterval(() => {
      step += 1;
      const k = 1 - (1 - step / LIFT_STEPS) ** 2; // ease-out, like the bars' own fade
      const at = (a: number, b: number) => Math.round(a + (b - a) * k);
      if (step >= LIFT_STEPS) clearInterval(timer);
      setLift(
        step >= LIFT_STEPS
          ? target
          : { bottom: at(from.bottom, target.bottom), top: at(from.top, target.top) },
      );
    }, LIFT_MS / LIFT_STEPS);
    return () => clearInterval(timer);
    // The target is compared by value: a new object of the same lift is no change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [target.bottom, target.top]);
  return lift;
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
  bars = HIDDEN_BARS,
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

  const rect: Rect = pictureRect(size, videoSize, adjust.fit);
  const hasSize = rect.width > 0 && rect.height > 0;

  // The script as drawn: its edge lines moved out of the bars' way while they are shown.
  const liftable = useMemo(() => readLiftable(script), [script]);
  const seen = hasSize ? seenPicture(rect, size, adjust) : null;
  const target = seen
    ? styledLift({ picture: seen, surfaceHeight: size.height, playResY: liftable.playResY, bars })
    : NO_LIFT;
  const lift = useSteppedLift(target);
  const drawn = useMemo(() => liftScript(liftable, lift), [liftable, lift]);

  // The latest values for callbacks that outlive a render.
  const latest = useRef({ getTime, onFailed, script: drawn });
  useLayoutEffect(() => {
    latest.current = { getTime, onFailed, script: drawn };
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
    if (!renderer || held.current === drawn) return;
    held.current = drawn;
    renderer.setTrack(drawn);
  }, [renderer, drawn]);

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
      data-lift={`${lift.bottom} ${lift.top}`}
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
