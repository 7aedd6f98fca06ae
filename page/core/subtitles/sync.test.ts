import { describe, expect, it } from 'vitest';
import { cuesAround, fileTime, shownTime, snapScale, syncTiming, type SyncMark } from './sync';

const LIMIT = 30_000;
const R = 25 / 23.976; // a file timed at 23.976 frames per second over a 25 fps video

describe('sync by ear', () => {
  it.each<[string, SyncMark[], number, { delay: number; scale: number; marks: 1 | 2 } | null]>([
    ['no marks', [], 1, null],
    ['one mark, late subtitles', [{ cue: 100, at: 102.5 }], 1, { delay: 2500, scale: 1, marks: 1 }],
    [
      'one mark, early subtitles',
      [{ cue: 100, at: 98.8 }],
      1,
      { delay: -1200, scale: 1, marks: 1 },
    ],
    [
      'one mark keeps a rate fixed before',
      [{ cue: 100, at: 100 }],
      0.96,
      { delay: 4000, scale: 0.96, marks: 1 },
    ],
    [
      'two marks far apart: offset and frame-rate drift',
      [
        { cue: 60, at: 60 / R + 1 },
        { cue: 1200, at: 1200 / R + 1 },
      ],
      1,
      { delay: 1000, scale: 1 / R, marks: 2 },
    ],
    [
      'two marks, the other way round, with a press a little late',
      [
        { cue: 1500, at: 1500 * R - 0.5 + 0.05 },
        { cue: 300, at: 300 * R - 0.5 },
      ],
      1,
      { delay: -475, scale: R, marks: 2 },
    ],
    [
      'two marks and no drift: the rate snaps to 1',
      [
        { cue: 10, at: 12 },
        { cue: 900, at: 902.1 },
      ],
      1,
      { delay: 2050, scale: 1, marks: 2 },
    ],
    [
      'two marks too close: only the newest counts',
      [
        { cue: 100, at: 101 },
        { cue: 130, at: 132 },
      ],
      1,
      { delay: 2000, scale: 1, marks: 1 },
    ],
    [
      'an impossible rate (a wrong line) is ignored',
      [
        { cue: 100, at: 160 },
        { cue: 200, at: 202 },
      ],
      1,
      { delay: 2000, scale: 1, marks: 1 },
    ],
    [
      'the farthest earlier mark pairs with the newest',
      [
        { cue: 60, at: 61 },
        { cue: 500, at: 530 },
        { cue: 1260, at: 1261 },
      ],
      1,
      { delay: 1000, scale: 1, marks: 2 },
    ],
    [
      'a mark with no time is skipped',
      [
        { cue: 50, at: 51 },
        { cue: NaN, at: 3 },
      ],
      1,
      { delay: 1000, scale: 1, marks: 1 },
    ],
  ])('%s', (_name, marks, scale, want) => {
    const got = syncTiming(marks, scale, LIMIT);
    if (want === null) {
      expect(got).toBeNull();
      return;
    }
    expect(got).toMatchObject({ ok: true, marks: want.marks });
    if (!got?.ok) return;
    expect(got.delay).toBeCloseTo(want.delay, -1);
    expect(got.scale).toBeCloseTo(want.scale, 6);
  });

  it('refuses a delay beyond the limit', () => {
    expect(syncTiming([{ cue: 10, at: 45 }], 1, LIMIT)).toEqual({ ok: false, reason: 'tooFar' });
  });

  it.each([
    [1.0004, 1],
    [R * 1.001, R],
    [1 / R - 0.0005, 1 / R],
    [24 / 25 + 0.0001, 24 / 25],
    [1.1, 1.1], // nothing known near it: kept as measured
  ])('snaps %f to %f', (measured, want) => {
    expect(snapScale(measured)).toBeCloseTo(want, 9);
  });

  it('maps both marks onto the times they were heard at', () => {
    const marks = [
      { cue: 42, at: 42 / R + 4.2 },
      { cue: 1800, at: 1800 / R + 4.2 },
    ];
    const got = syncTiming(marks, 1, LIMIT);
    if (!got?.ok) throw new Error('no timing');
    for (const m of marks) expect(shownTime(m.cue, got)).toBeCloseTo(m.at, 1);
    expect(fileTime(shownTime(321, got), got)).toBeCloseTo(321, 9);
  });

  const starts = (n: number) => Array.from({ length: n }, (_, i) => ({ start: i * 10 }));
  it.each([
    ['in the middle: three before, six after', 55, 20, [30, 40, 50, 60, 70, 80, 90, 100, 110]],
    ['at the start', 0, 20, [0, 10, 20, 30, 40, 50, 60]],
    ['before the first cue', -5, 20, [0, 10, 20, 30, 40, 50]],
    ['past the end', 500, 20, [170, 180, 190]],
    ['no time yet', Number.NaN, 5, [0, 10, 20, 30, 40]],
    ['no cues', 5, 0, []],
  ])('offers the lines around the time: %s', (_name, t, n, want) => {
    expect(cuesAround(starts(n), t).map((c) => c.start)).toEqual(want);
  });
});
