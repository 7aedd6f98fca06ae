import { describe, expect, it } from 'vitest';
import { msPerPixel, previewPixels } from './seekMath';

describe('msPerPixel', () => {
  it.each([
    // duration s, bar width px, rate, ms for one pixel of the played part
    [3, 1200, 1, 2.5],
    [7200, 1200, 1, 6000],
    [7200, 1200, 2, 3000],
    [NaN, 1200, 1, 0],
    [Infinity, 1200, 1, 0],
    [60, 0, 1, 0],
    [60, 600, 0, 0],
  ])('%s s on %s px at %sx: %s ms', (duration, width, rate, ms) => {
    expect(msPerPixel(duration, width, rate)).toBe(ms);
  });
});

describe('previewPixels', () => {
  it.each([
    [1, { width: 192, height: 108 }],
    [2, { width: 384, height: 216 }],
    [1.5, { width: 288, height: 162 }],
    [1.25, { width: 240, height: 135 }],
    // Past 3 the frame gains nothing a preview needs; nonsense counts as 1.
    [4, { width: 576, height: 324 }],
    [0, { width: 192, height: 108 }],
    [Number.NaN, { width: 192, height: 108 }],
  ])('at ratio %s', (ratio, pixels) => {
    expect(previewPixels(192, 108, ratio)).toEqual(pixels);
  });
});
