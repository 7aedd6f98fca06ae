// Grabs a thumbnail frame from a video file in the page. Each capture has its
// own detached, muted element and media connection, never the player's.
import { mediaUrl } from '../engine/mediaUrl';
import {
  FRAME_WAIT_BLIND_MS,
  FRAME_WAIT_MS,
  GIVE_UP_MS,
  BRIGHT_ENOUGH,
  SAMPLE_HEIGHT,
  SAMPLE_WIDTH,
  SEEK_FRACTIONS,
  THUMB_QUALITY,
  THUMB_WIDTH,
  brightness,
  seekTime,
  thumbHeight,
} from './frame';

export interface Capture {
  /** data: address of a JPEG. */
  dataUrl: string;
  /** Seconds; 0 when the element never knew. */
  dur: number;
}

interface Grab {
  dataUrl: string;
  bright: number;
}

type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (cb: () => void) => number;
  cancelVideoFrameCallback?: (id: number) => void;
};

/**
 * A canvas's pixels stay allocated until the canvas is collected, which may be long after a
 * capture; a zero size gives them back at once.
 */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

function grab(video: HTMLVideoElement): Grab | null {
  const canvas = document.createElement('canvas');
  const sample = document.createElement('canvas');
  try {
    const height = thumbHeight(video.videoWidth, video.videoHeight);
    canvas.width = THUMB_WIDTH;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    ctx.drawImage(video, 0, 0, THUMB_WIDTH, height);
    sample.width = SAMPLE_WIDTH;
    sample.height = SAMPLE_HEIGHT;
    const sctx = sample.getContext('2d', { willReadFrequently: true });
    if (!sctx) return null;
    sctx.drawImage(canvas, 0, 0, SAMPLE_WIDTH, SAMPLE_HEIGHT);
    // Reading pixels throws on a tainted canvas; that counts as no grab.
    const bright = brightness(sctx.getImageData(0, 0, SAMPLE_WIDTH, SAMPLE_HEIGHT).data);
    const dataUrl = canvas.toDataURL('image/jpeg', THUMB_QUALITY);
    if (!dataUrl.startsWith('data:image/jpeg')) return null;
    return { dataUrl, bright };
  } catch {
    return null;
  } finally {
    releaseCanvas(canvas);
    releaseCanvas(sample);
  }
}

/**
 * Captures one frame of `path`, trying the seek points in turn until one is
 * bright enough, and resolves with the brightest grab (or null). Never rejects
 * and always settles within the give-up time.
 */
export function captureThumb(path: string): Promise<Capture | null> {
  return new Promise((resolve) => {
    const video = document.createElement('video') as FrameVideo;
    video.muted = true;
    video.preload = 'metadata';
    video.crossOrigin = 'anonymous';
    video.playsInline = true;

    let best: Grab | null = null;
    let tries = 0;
    let done = false;
    let frameTimer: ReturnType<typeof setTimeout> | undefined;
    let frameRequest: number | undefined;

    const duration = () =>
      Number.isFinite(video.duration) && video.duration > 0 ? video.duration : 0;

    const finish = () => {
      if (done) return;
      done = true;
      // Read before the source goes: an emptied element forgets its duration.
      const result = best ? { dataUrl: best.dataUrl, dur: duration() } : null;
      clearTimeout(giveUp);
      clearTimeout(frameTimer);
      if (frameRequest !== undefined) video.cancelVideoFrameCallback?.(frameRequest);
      video.onloadedmetadata = video.onseeked = video.onerror = null;
      // Dropping the source and reloading closes the file and its connection.
      video.removeAttribute('src');
      try {
        video.load();
      } catch {
        // Nothing left to release.
      }
      resolve(result);
    };
    const giveUp = setTimeout(finish, GIVE_UP_MS);

    const seekNext = () => {
      if (done) return;
      if (tries >= SEEK_FRACTIONS.length) return finish();
      video.currentTime = seekTime(duration(), SEEK_FRACTIONS[tries++]);
    };

    const grabNow = () => {
      if (done) return;
      clearTimeout(frameTimer);
      frameRequest = undefined;
      const shot = grab(video);
      if (shot && (!best || shot.bright > best.bright)) best = shot;
      if (shot && shot.bright > BRIGHT_ENOUGH) return finish();
      seekNext();
    };

    video.onloadedmetadata = seekNext;
    video.onseeked = () => {
      if (done) return;
      if (typeof video.requestVideoFrameCallback === 'function') {
        frameRequest = video.requestVideoFrameCallback(grabNow);
        frameTimer = setTimeout(() => {
          if (frameRequest !== undefined) video.cancelVideoFrameCallback?.(frameRequest);
          grabNow();
        }, FRAME_WAIT_MS);
      } else {
        frameTimer = setTimeout(grabNow, FRAME_WAIT_BLIND_MS);
      }
    };
    video.onerror = finish;

    void mediaUrl(path).then((url) => {
      // No address: nothing to capture this time; the file is asked about again later.
      if (url === null) finish();
      else if (!done) video.src = url;
    }, finish);
  });
}
