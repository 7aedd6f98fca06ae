/** Above this many bits per second a file gets no frame preview: seeking it would stall playback. */
export const HIGH_BITRATE_BPS = 25_000_000;

export function isHighBitrate(sizeBytes: number, durationS: number): boolean {
  if (!(durationS > 0) || !Number.isFinite(durationS)) return false;
  return (sizeBytes * 8) / durationS > HIGH_BITRATE_BPS;
}

/** The pointer's offset along the bar, clamped to it, and the time there. */
export function pointAt(
  clientX: number,
  barLeft: number,
  barWidth: number,
  duration: number,
): { x: number; time: number } {
  const x = Math.min(barWidth, Math.max(0, clientX - barLeft));
  return { x, time: barWidth > 0 ? (x / barWidth) * duration : 0 };
}

/** Keeps the hover label (and its preview frame) from running off either end of the bar. */
export const LABEL_MARGIN = 100;
export function labelLeft(x: number, barWidth: number): number {
  if (barWidth <= 2 * LABEL_MARGIN) return barWidth / 2;
  return Math.min(barWidth - LABEL_MARGIN, Math.max(LABEL_MARGIN, x));
}

/** Share of the duration as a percentage, at most 100. */
export function percentOf(time: number, duration: number): number {
  if (!(duration > 0) || !Number.isFinite(duration) || !Number.isFinite(time)) return 0;
  return Math.min(100, Math.max(0, (time / duration) * 100));
}

interface Ranges {
  length: number;
  start(i: number): number;
  end(i: number): number;
}

/**
 * How far the data reaches from where playback is: the largest end among the
 * ranges that start no later than just past the current time. Ranges further
 * ahead (left over from an earlier seek) are not reachable without a gap.
 */
export function bufferedEnd(ranges: Ranges, currentTime: number): number {
  let end = 0;
  for (let i = 0; i < ranges.length; i++) {
    if (ranges.start(i) <= currentTime + 0.5) end = Math.max(end, ranges.end(i));
  }
  return end;
}

/** Preview frame height for a 192 px wide frame of a w × h video. */
export const PREVIEW_WIDTH = 192;
export function previewHeight(w: number, h: number): number {
  return w > 0 && h > 0
    ? Math.round((PREVIEW_WIDTH * h) / w)
    : Math.round((PREVIEW_WIDTH * 9) / 16);
}

/**
 * The canvas's own pixels for a preview frame of `width` × `height` CSS pixels: as many as
 * the screen shows there (device pixel ratio, at most 3), so the frame stays sharp on a HiDPI
 * screen. A missing or nonsensical ratio counts as 1.
 */
export function previewPixels(width: number, height: number, ratio: number) {
  const k = Number.isFinite(ratio) && ratio > 1 ? Math.min(ratio, 3) : 1;
  return { width: Math.round(width * k), height: Math.round(height * k) };
}

/** How long the played part takes to grow by one pixel, in ms of page time; 0 when unknown. */
export function msPerPixel(duration: number, width: number, rate: number): number {
  if (!Number.isFinite(duration) || duration <= 0 || !(width > 0) || !(rate > 0)) return 0;
  return (duration * 1000) / width / rate;
}
