import type { Adjust } from '../../../core/store';

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * Where the element's object-fit puts a picture of `video` size inside a `box` (both in CSS
 * pixels), before any transform: the rectangle the script's own coordinates map onto.
 */
export function pictureRect(
  box: { width: number; height: number },
  video: { w: number; h: number } | null,
  fit: Adjust['fit'],
): Rect {
  if (!video || video.w <= 0 || video.h <= 0 || fit === 'fill') {
    return { left: 0, top: 0, width: box.width, height: box.height };
  }
  const sx = box.width / video.w;
  const sy = box.height / video.h;
  const scale = fit === 'cover' ? Math.max(sx, sy) : Math.min(sx, sy);
  const width = video.w * scale;
  const height = video.h * scale;
  return { left: (box.width - width) / 2, top: (box.height - height) / 2, width, height };
}
