// Sync by ear: the user marks the moment a chosen line is spoken, and the cue
// times are mapped onto the video as shown = scale × file time + delay. One
// mark sets the delay; two marks far apart also fix the rate (a file timed for
// another frame rate drifts steadily, 23.976 against 25 by four per cent).

/** One mark: a line's start in the subtitle file and the video time it was heard at, in seconds. */
export interface SyncMark {
  cue: number;
  at: number;
}

export interface SubTiming {
  /** Milliseconds added after scaling. */
  delay: number;
  /** Factor on the file's cue times; 1 when the file runs at the video's rate. */
  scale: number;
}

export type SyncResult =
  | ({ ok: true; marks: 1 | 2 } & SubTiming)
  /** The delay the marks ask for is beyond the store's limit. */
  | { ok: false; reason: 'tooFar' };

/** Two marks closer than this (in file time) fix only the delay: a timing error of a tenth of a second would swamp the rate. */
export const DRIFT_MIN_SPAN_S = 60;
/** Rates outside this range are mistakes (the wrong line, a mark missed), not a file for another frame rate. */
export const SCALE_MIN = 0.8;
export const SCALE_MAX = 1.25;
/** A measured rate this close to a known frame-rate ratio (or to 1) is taken to be it. */
export const SCALE_SNAP = 0.002;

const FRAME_RATES = [23.976, 24, 25, 29.97, 30];
/** 1 and every ratio between two common frame rates, nearest first when snapping. */
const KNOWN_SCALES: readonly number[] = [
  1,
  ...FRAME_RATES.flatMap((a) => FRAME_RATES.filter((b) => b !== a).map((b) => a / b)),
];

/** The rate a measured one stands for: the nearest known ratio within `SCALE_SNAP`, else itself. */
export function snapScale(scale: number): number {
  let best = scale;
  let bestGap = SCALE_SNAP;
  for (const known of KNOWN_SCALES) {
    const gap = Math.abs(scale / known - 1);
    if (gap <= bestGap) {
      best = known;
      bestGap = gap;
    }
  }
  return best;
}

/**
 * The timing the marks ask for. The newest mark always counts; an earlier one
 * far enough from it in the file (the farthest) also fixes the rate, unless the
 * two give a rate no real file has, when only the newest counts. Without a
 * second mark the rate in use stays.
 */
export function syncTiming(
  marks: readonly SyncMark[],
  currentScale: number,
  limitMs: number,
): SyncResult | null {
  const valid = marks.filter((m) => Number.isFinite(m.cue) && Number.isFinite(m.at));
  const newest = valid[valid.length - 1];
  if (!newest) return null;
  let partner: SyncMark | undefined;
  for (const m of valid.slice(0, -1)) {
    const span = Math.abs(m.cue - newest.cue);
    if (span >= DRIFT_MIN_SPAN_S && (!partner || span > Math.abs(partner.cue - newest.cue))) {
      partner = m;
    }
  }
  let pair: SyncMark[] = [newest];
  let scale = Number.isFinite(currentScale) && currentScale > 0 ? currentScale : 1;
  if (partner) {
    const measured = (newest.at - partner.at) / (newest.cue - partner.cue);
    if (measured >= SCALE_MIN && measured <= SCALE_MAX) {
      scale = snapScale(measured);
      pair = [partner, newest];
    }
  }
  // With the rate fixed, the delay that best fits the marks used is their mean.
  const offset = pair.reduce((sum, m) => sum + (m.at - scale * m.cue), 0) / pair.length;
  const delay = Math.round(offset * 1000);
  if (Math.abs(delay) > limitMs) return { ok: false, reason: 'tooFar' };
  return { ok: true, marks: pair.length as 1 | 2, delay, scale };
}

/** The time in the file's own timing that is on screen at video time `t`. */
export function fileTime(t: number, timing: SubTiming): number {
  return (t - timing.delay / 1000) / timing.scale;
}

/** The video time a file time is shown at; the inverse of `fileTime`. */
export function shownTime(cueTime: number, timing: SubTiming): number {
  return cueTime * timing.scale + timing.delay / 1000;
}

/**
 * The cues to offer for a mark at file time `t`: up to `before` that started
 * already (the line just heard is the likeliest pick when the user stops to
 * sync) and up to `after` still to come.
 */
export function cuesAround<C extends { start: number }>(
  cues: readonly C[],
  t: number,
  before = 3,
  after = 6,
): C[] {
  let next = cues.findIndex((c) => c.start > t);
  if (next < 0) next = cues.length;
  if (!Number.isFinite(t)) next = 0;
  return cues.slice(Math.max(0, next - before), next + after);
}
