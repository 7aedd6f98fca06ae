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

/**
 * Where the picture at `rect` is seen once the box takes the picture's zoom and pan (about its
 * centre); null while it is turned or flipped upside down, when its bottom edge is no longer
 * the surface's.
 */
export function seenPicture(
  rect: Rect,
  box: { width: number; height: number },
  a: Pick<Adjust, 'zoom' | 'panX' | 'panY' | 'rotate' | 'flipV'>,
): Rect | null {
  if (a.rotate % 360 !== 0 || a.flipV) return null;
  const cx = box.width / 2;
  const cy = box.height / 2;
  return {
    left: cx + a.zoom * (rect.left - cx) + a.panX,
    top: cy + a.zoom * (rect.top - cy) + a.panY,
    width: rect.width * a.zoom,
    height: rect.height * a.zoom,
  };
}
