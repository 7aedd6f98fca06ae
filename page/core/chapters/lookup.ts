import type { MediaChapter } from '../shell';

/** Past this many seconds into a chapter, "previous" goes back to its start rather than the one before. */
export const RESTART_AFTER_S = 2;

/**
 * A seek may land a little before the time asked for (the engine's own
 * tolerance, a frame boundary); a time this close to a chapter's start counts
 * as inside it, so "next" never returns to the start it has just reached.
 */
export const NEAR_S = 0.25;

const NONE: readonly MediaChapter[] = Object.freeze([]);
const cleaned = new WeakMap<readonly MediaChapter[], readonly MediaChapter[]>();

/**
 * The chapters the player goes by: those with a usable start, in order of
 * start. The same list object comes back for the same answer, so views can
 * select it from the store without re-rendering on every change.
 */
export function usableChapters(
  list: readonly MediaChapter[] | null | undefined,
): readonly MediaChapter[] {
  if (!list || list.length === 0) return NONE;
  let kept = cleaned.get(list);
  if (!kept) {
    kept = list
      .filter((c) => Number.isFinite(c.start) && c.start >= 0)
      .sort((a, b) => a.start - b.start);
    if (kept.length === 0) kept = NONE;
    cleaned.set(list, kept);
  }
  return kept;
}

/** Last chapter starting at or before `t` (binary search); -1 before the first and for NaN. */
export function chapterAt(chapters: readonly MediaChapter[], t: number): number {
  let lo = 0;
  let hi = chapters.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (chapters[mid].start <= t) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

/**
 * Where "previous chapter" goes from `t`: the start of the chapter playing
 * when more than two seconds into it, else the start of the one before;
 * null when there is none (the first chapter's first seconds, no chapters).
 */
export function previousChapterStart(chapters: readonly MediaChapter[], t: number): number | null {
  if (!Number.isFinite(t)) return null;
  const at = chapterAt(chapters, t + NEAR_S);
  if (at < 0) return null;
  if (t - chapters[at].start > RESTART_AFTER_S) return chapters[at].start;
  return at > 0 ? chapters[at - 1].start : null;
}

/** Where "next chapter" goes from `t`: the next start clearly after it; null after the last. */
export function nextChapterStart(chapters: readonly MediaChapter[], t: number): number | null {
  if (!Number.isFinite(t)) return null;
  const next = chapterAt(chapters, t + NEAR_S) + 1;
  return next < chapters.length ? chapters[next].start : null;
}

/**
 * The chapters that get a mark on a bar of `duration` seconds, by index: a
 * chapter starting at the very beginning or at or past the end marks nothing.
 */
export function markedChapters(chapters: readonly MediaChapter[], duration: number): number[] {
  if (!(duration > 0) || !Number.isFinite(duration)) return [];
  const marked: number[] = [];
  chapters.forEach((c, i) => {
    if (c.start > 0 && c.start < duration) marked.push(i);
  });
  return marked;
}
