import type { CSSProperties } from 'react';
import type { Adjust } from '../../core/store';

/**
 * The video element's fit, transform and filter for a set of picture
 * adjustments. Neutral values give no transform and no filter at all, so the
 * compositor is not asked for a layer it does not need.
 */
export function videoStyle(a: Adjust): CSSProperties {
  const style: CSSProperties = { objectFit: a.fit };
  const transform = adjustTransform(a);
  if (transform) style.transform = transform;
  if (a.brightness !== 1 || a.contrast !== 1 || a.saturation !== 1 || a.hue !== 0) {
    style.filter = `brightness(${a.brightness}) contrast(${a.contrast}) saturate(${a.saturation}) hue-rotate(${a.hue}deg)`;
  }
  return style;
}

/**
 * The transform of the picture's zoom, pan, rotation and flips; undefined when neutral. Whatever
 * is drawn onto the picture (styled subtitles) takes the same one over the same box.
 */
export function adjustTransform(a: Adjust): string | undefined {
  if (a.panX === 0 && a.panY === 0 && a.rotate === 0 && a.zoom === 1 && !a.flipH && !a.flipV) {
    return undefined;
  }
  const sx = a.flipH ? -a.zoom : a.zoom;
  const sy = a.flipV ? -a.zoom : a.zoom;
  return `translate(${a.panX}px, ${a.panY}px) rotate(${a.rotate}deg) scale(${sx}, ${sy})`;
}
