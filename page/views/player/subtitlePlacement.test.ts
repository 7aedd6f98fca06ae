import { describe, expect, it } from 'vitest';
import { BAR_CLEARANCE_PX, bottomLift, topDrop, type BarCover } from './subtitlePlacement';

const shown = (top: number, bottom: number): BarCover => ({ shown: true, top, bottom });
const hidden: BarCover = { shown: false, top: 56, bottom: 104 };

describe('subtitle placement against the bars', () => {
  // The default 8 % position on a 720 px surface rests 57.6 px up; the bottom bar covers 104 px.
  it.each([
    ['default position under a shown bar', 57.6, shown(56, 104), 104 + BAR_CLEARANCE_PX - 57 - 0.6],
    ['hidden bars leave the lines where they are', 57.6, hidden, 0],
    ['a line already above the bar stays', 200, shown(56, 104), 0],
    ['a line just touching the clearance stays', 112, shown(56, 104), 0],
    ['position 0 rises by the whole bar', 0, shown(56, 104), 112],
    ['an unmeasured bar moves nothing', 10, shown(0, 0), 0],
    ['a nonsense rest height counts as 0', Number.NaN, shown(56, 104), 112],
    ['a mini player bar', 9.6, shown(40, 48), 47],
  ])('%s', (_name, rest, bars, want) => {
    expect(bottomLift(rest, bars)).toBe(Math.ceil(want));
  });

  it.each([
    ['top lines under the shown top bar move down', 14.4, shown(64, 104), 58],
    ['hidden bars', 14.4, hidden, 0],
    ['lines already below the bar', 100, shown(64, 104), 0],
  ])('%s', (_name, rest, bars, want) => {
    expect(topDrop(rest, bars)).toBe(want);
  });
});
