// Numbers of a thumbnail capture that need no media element.

export const THUMB_WIDTH = 320;
export const THUMB_QUALITY = 0.74;
/** Seek fractions tried in order; the first bright enough frame wins. */
export const SEEK_FRACTIONS = [0.1, 0.3, 0.5, 0.02] as const;
export const BRIGHT_ENOUGH = 8;
export const SAMPLE_WIDTH = 24;
export const SAMPLE_HEIGHT = 14;
export const FRAME_WAIT_MS = 700;
/** Without frame callbacks there is no signal at all, so the wait is a short guess. */
export const FRAME_WAIT_BLIND_MS = 150;
export const GIVE_UP_MS = 15_000;
export const MAX_CAPTURES = 2;

/** Signature an entry must carry to be current for a file of `size` bytes. */
export const thumbSignature = (size: number) => `${size}:2`;

/** Store key of a thumbnail: the file changes key when its size changes. */
export const thumbStoreKey = (key: string, size: number) => `${key}|${size}`;

/**
 * Where to seek for fraction `f` of a `d`-second video: at least 1 s in, but
 * never past 1 s before the end, and never before 0.5 s for very short clips.
 */
export function seekTime(d: number, f: number): number {
  const duration = Number.isFinite(d) && d > 0 ? d : 0;
  return Math.min(Math.max(duration * f, 1), Math.max(0.5, duration - 1));
}

/** Height of the thumbnail canvas; unknown dimensions count as 16:9. */
export function thumbHeight(videoWidth: number, videoHeight: number): number {
  const w = videoWidth || 16;
  const h = videoHeight || 9;
  return Math.max(1, Math.round((THUMB_WIDTH * h) / w));
}

/** Mean luma (0-255) of RGBA pixels. */
export function brightness(rgba: ArrayLike<number>): number {
  const n = Math.floor(rgba.length / 4);
  if (n === 0) return 0;
  let sum = 0;
  for (let i = 0; i < n * 4; i += 4)
    sum += 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
  return sum / n;
}
