// The per-video memory of the flow as pure functions over the stored maps, so
// the store actions stay thin and the thresholds are tested without an element.
import { PROGRESS_MAX, RECENTS_MAX } from '../document/defaults';
import type { ProgressEntry, RecentEntry, VideoFile } from '../document/types';
import type { TrackChoice } from '../tracks/types';

/** Positions this close to either end are not worth resuming. */
export const KEEP_MIN_POS = 3;
export const KEEP_END_MARGIN = 8;
/** A saved position is offered only this far inside the video. */
export const RESUME_MIN_POS = 5;
export const RESUME_END_MARGIN = 10;
export const BOOKMARK_MATCH = 2;

/**
 * The progress map after recording position t of duration d under key: the
 * entry is dropped near either end, and the map is trimmed to its newest
 * entries. Returns the same object when nothing changed.
 */
export function recordProgress(
  progress: Readonly<Record<string, ProgressEntry>>,
  key: string,
  t: number,
  d: number,
  now: number,
): Readonly<Record<string, ProgressEntry>> {
  let next: Record<string, ProgressEntry>;
  const tracks = progress[key]?.tracks;
  if (t > d - KEEP_END_MARGIN || t < KEEP_MIN_POS) {
    if (!(key in progress)) return progress;
    next = { ...progress };
    // The chosen tracks outlive the position: a video watched to its end is
    // opened again in the same language.
    if (tracks) next[key] = { pos: 0, dur: d, at: now, tracks };
    else delete next[key];
  } else {
    next = {
      ...progress,
      [key]: tracks ? { pos: t, dur: d, at: now, tracks } : { pos: t, dur: d, at: now },
    };
  }
  const keys = Object.keys(next);
  if (keys.length > PROGRESS_MAX) {
    keys.sort((a, b) => next[a].at - next[b].at);
    for (const k of keys.slice(0, keys.length - PROGRESS_MAX)) delete next[k];
  }
  return next;
}

/**
 * The progress map with a track choice recorded for key, creating an entry at
 * position 0 (never resumed) when the video has none yet.
 */
export function withTrackChoice(
  progress: Readonly<Record<string, ProgressEntry>>,
  key: string,
  change: TrackChoice,
  dur: number,
  now: number,
): Record<string, ProgressEntry> {
  const old = progress[key];
  const entry: ProgressEntry = old
    ? { ...old, tracks: { ...old.tracks, ...change } }
    : { pos: 0, dur: Number.isFinite(dur) ? dur : 0, at: now, tracks: { ...change } };
  return { ...progress, [key]: entry };
}

/** The position to resume at, or null when the saved one is too near either end. */
export function resumePosition(entry: ProgressEntry | undefined, duration: number): number | null {
  if (!entry || !Number.isFinite(entry.pos)) return null;
  return entry.pos > RESUME_MIN_POS && entry.pos < duration - RESUME_END_MARGIN ? entry.pos : null;
}

/** Recents with `dur` set on every entry of the key; the same array when none changes. */
export function withRecentDuration(
  recents: readonly RecentEntry[],
  key: string,
  dur: number,
  keyOf: (path: string) => string,
): readonly RecentEntry[] {
  if (!recents.some((r) => r.dur !== dur && keyOf(r.path) === key)) return recents;
  return recents.map((r) => (keyOf(r.path) === key ? { ...r, dur } : r));
}

/** Puts the file first, taking over the duration and any old thumbnail of its previous entry. */
export function withRecentOpened(
  recents: readonly RecentEntry[],
  file: VideoFile,
  now: number,
  keyOf: (path: string) => string,
): RecentEntry[] {
  const key = keyOf(file.path);
  const old = recents.find((r) => keyOf(r.path) === key);
  const entry: RecentEntry = {
    path: file.path,
    name: file.name,
    size: file.size,
    at: now,
    dur: old?.dur ?? 0,
  };
  if (old?.thumb !== undefined) entry.thumb = old.thumb;
  return [entry, ...recents.filter((r) => keyOf(r.path) !== key)].slice(0, RECENTS_MAX);
}

/**
 * Toggles a bookmark at whole second t: the first bookmark within 2 s is
 * removed (with its duplicates), otherwise t is added in order.
 */
export function toggleBookmarkAt(
  list: readonly number[],
  t: number,
): { list: number[]; removed: number | null } {
  const sorted = [...list].sort((a, b) => a - b);
  const hit = sorted.find((b) => Math.abs(b - t) <= BOOKMARK_MATCH);
  if (hit !== undefined) return { list: sorted.filter((b) => b !== hit), removed: hit };
  return { list: [...sorted, t].sort((a, b) => a - b), removed: null };
}
