import { useCallback, useEffect, useRef, useState } from 'react';
import type { RefObject } from 'react';
import { captureGeometry, drawUpright, previewUrl, readout, unturned } from '../../core/playback';
import { useStore } from '../../core/store';
import { PREVIEW_WIDTH, isHighBitrate, previewHeight, previewPixels } from './seekMath';

/** Hovering this long switches the frame preview on. */
export const PREVIEW_ON_DELAY_MS = 280;
/** The preview seeks this long after the last pointer move. */
export const PREVIEW_SEEK_DELAY_MS = 220;
/** After the pointer leaves (or a seek ends) the preview waits this long. */
export const PREVIEW_IDLE_MS = 1200;
/** A main video below "can play" (3) would only be slowed further by a second decoder. */
const MAIN_READY = 3;

export interface SeekPreview {
  /** Whether the hidden preview video exists. */
  on: boolean;
  /** Never true for files whose bitrate would make previewing stall playback. */
  allowed: boolean;
  canvas: RefObject<HTMLCanvasElement>;
  video: RefObject<HTMLVideoElement>;
  /** Draws the preview video's current frame (its loaded-data and seeked events). */
  draw: () => void;
  hoverMove: (time: number, dragging: boolean) => void;
  leave: () => void;
  /** A press on the bar: no preview while dragging. */
  press: () => void;
}

type Timer = ReturnType<typeof setTimeout> | undefined;

/**
 * The frame preview above the seek bar: a second, muted video of the same
 * file that is seeked to the hovered time and painted into a small canvas.
 * It is kept off whenever it could compete with the main video for the disk
 * or the decoder: high-bitrate files, drags, a main video that is seeking or
 * still filling, and the moments right after a seek.
 */
export function useSeekPreview(
  path: string | undefined,
  size: number,
  duration: number,
): SeekPreview {
  // The preview element plays the same file as the main one and is left unturned alike.
  const turn = useStore((s) => unturned(s.facts, s.videoSize));
  const [on, setOn] = useState(false);
  const onRef = useRef(false);
  onRef.current = on;
  const canvas = useRef<HTMLCanvasElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const switchOn = useRef<Timer>();
  const pendingSeek = useRef<Timer>();
  const switchOff = useRef<Timer>();
  const allowed = !isHighBitrate(size, duration);

  const cancelSwitchOn = () => {
    clearTimeout(switchOn.current);
    switchOn.current = undefined;
  };

  const off = useCallback(() => {
    cancelSwitchOn();
    clearTimeout(switchOff.current);
    clearTimeout(pendingSeek.current);
    setOn(false);
  }, []);

  // A new file starts without a preview; the old one is unloaded by the effect below.
  useEffect(() => off, [path, off]);

  // Give the preview element the file's address while it is on.
  useEffect(() => {
    const v = video.current;
    if (!on || !path || !v) return;
    let live = true;
    previewUrl(path).then(
      (url) => {
        if (live && url !== null) v.src = url;
      },
      () => {}, // no address only means no preview frame
    );
    return () => {
      live = false;
      v.removeAttribute('src');
      v.load();
    };
  }, [on, path]);

  const trySeek = (time: number) => {
    const v = video.current;
    if (!v || v.readyState < 1 || v.seeking || !Number.isFinite(time)) return;
    if (!readout.attached || readout.seeking || readout.readyState < MAIN_READY) return;
    if (performance.now() - readout.lastSeekEnd < PREVIEW_IDLE_MS) return;
    v.currentTime = time;
  };

  const hoverMove = (time: number, dragging: boolean) => {
    clearTimeout(switchOff.current);
    if (allowed && !onRef.current && !dragging && switchOn.current === undefined) {
      switchOn.current = setTimeout(() => {
        switchOn.current = undefined;
        setOn(true);
      }, PREVIEW_ON_DELAY_MS);
    }
    clearTimeout(pendingSeek.current);
    pendingSeek.current = dragging
      ? undefined
      : setTimeout(() => trySeek(time), PREVIEW_SEEK_DELAY_MS);
  };

  const leave = () => {
    cancelSwitchOn();
    clearTimeout(switchOff.current);
    switchOff.current = setTimeout(() => setOn(false), PREVIEW_IDLE_MS);
  };

  const draw = () => {
    const v = video.current;
    const c = canvas.current;
    if (!v || !c || !v.videoWidth) return;
    const shown = { w: v.videoWidth, h: v.videoHeight };
    const geometry = captureGeometry(shown, turn);
    const h = previewHeight(geometry.width, geometry.height);
    // Laid out at 192 px wide, drawn at the screen's own resolution.
    const px = previewPixels(PREVIEW_WIDTH, h, window.devicePixelRatio);
    if (c.width !== px.width) c.width = px.width;
    if (c.height !== px.height) c.height = px.height;
    c.style.width = `${PREVIEW_WIDTH}px`;
    c.style.height = `${h}px`;
    try {
      const g = c.getContext('2d');
      if (g) drawUpright(g, v, shown, geometry, px.width / geometry.width);
    } catch {
      // An unreadable frame leaves the last one.
    }
  };

  useEffect(
    () => () => {
      clearTimeout(switchOn.current);
      clearTimeout(pendingSeek.current);
      clearTimeout(switchOff.current);
    },
    [],
  );

  return { on, allowed, canvas, video, draw, hoverMove, leave, press: off };
}
