import type { CSSProperties } from 'react';
import type { Adjust } from '../../core/store';
import { elementTurn, type QuarterTurn } from '../../core/playback';

/**
 * The video element's fit, transform and filter for a set of picture
 * adjustments, after the page's own turn of a picture the engine left unturned
 * (`turn`). Neutral values give no transform and no filter at all, so the
 * compositor is not asked for a layer it does not need.
 */
export function videoStyle(a: Adjust, turn: QuarterTurn = 0): CSSProperties {
  const style: CSSProperties = { objectFit: a.fit };
  const upright = elementTurn(turn);
  const parts: string[] = [];
  if (upright.swapBox) {
    // The box takes the container's height as its width and the reverse (the surface is a size
    // container), so fit and zoom work on the upright picture once it is turned.
    Object.assign(style, {
      position: 'absolute',
      left: '50%',
      top: '50%',
      width: '100cqh',
      height: '100cqw',
    });
    parts.push('translate(-50%, -50%)');
  }
  const adjusted = adjustTransform(a);
  if (adjusted) parts.push(adjusted);
  // Last in the list, so the picture is made upright before the user's own turn and flips.
  if (upright.transform) parts.push(upright.transform);
  if (parts.length) style.transform = parts.join(' ');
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
