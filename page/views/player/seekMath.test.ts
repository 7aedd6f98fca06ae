import { describe, expect, it } from 'vitest';
import { msPerPixel } from './seekMath';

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
