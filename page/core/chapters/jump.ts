// The chapter rules applied to the playing video: its chapters from the
// store's facts, its time from the engine's readout.
import type { MediaChapter } from '../shell';
import { readout } from '../playback';
import type { StoreState } from '../store';
import {
  NEAR_S,
  chapterAt,
  nextChapterStart,
  previousChapterStart,
  usableChapters,
} from './lookup';

/** The current video's chapters; empty until the host's facts arrive, and for files without. */
export const chaptersOf = (s: Pick<StoreState, 'facts'>): readonly MediaChapter[] =>
  usableChapters(s.facts?.chapters);

/**
 * Where playback is or is about to be: a seek still waiting counts, so a key
 * pressed twice in a row steps two chapters, not the same one twice.
 */
export function playbackTime(s: Pick<StoreState, 'position'>): number {
  const pending = readout.pendingSeek;
  if (pending !== null && pending !== undefined) return pending;
  return Number.isFinite(readout.currentTime) ? readout.currentTime : s.position;
}

/**
 * The chapter playing now, by index; -1 before the first and without chapters. A seek that
 * landed just short of a start counts as in that chapter, as it does for the chapter keys.
 */
export const currentChapter = (s: StoreState): number =>
  chapterAt(chaptersOf(s), playbackTime(s) + NEAR_S);

/** Where a step of `direction` chapters would seek to; null when there is nowhere to go. */
export function chapterTarget(s: StoreState, direction: 1 | -1): number | null {
  const chapters = chaptersOf(s);
  const t = playbackTime(s);
  return direction > 0 ? nextChapterStart(chapters, t) : previousChapterStart(chapters, t);
}

/** Seeks one chapter back or forward; false (nothing done) when there is none that way. */
export function stepChapter(s: StoreState, direction: 1 | -1): boolean {
  const target = chapterTarget(s, direction);
  if (target === null) return false;
  s.seek(target);
  return true;
}
