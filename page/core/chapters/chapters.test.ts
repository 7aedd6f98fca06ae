import { describe, expect, it } from 'vitest';
import { t } from '../i18n';
import type { MediaChapter } from '../shell';
import {
  chapterAt,
  markedChapters,
  nextChapterStart,
  previousChapterStart,
  usableChapters,
} from './lookup';
import { chapterLabel } from './text';

const ch = (start: number, title = ''): MediaChapter => ({ start, end: start, title });
// Three chapters of a 30 s file: 0–10, 10–20, 20–30.
const THREE = [ch(0, 'Opening'), ch(10, 'Middle'), ch(20, 'Credits')];
// The first starts late: the first seconds belong to no chapter.
const LATE = [ch(5), ch(15)];

describe('which chapter plays at a time', () => {
  it.each([
    [THREE, 0, 0],
    [THREE, 9.99, 0],
    [THREE, 10, 1],
    [THREE, 29, 2],
    [THREE, 500, 2],
    [LATE, 4.9, -1],
    [LATE, 5, 0],
    [THREE, NaN, -1],
    [[], 3, -1],
  ] as const)('%j at %s s is chapter %i', (chapters, time, expected) => {
    expect(chapterAt(chapters, time)).toBe(expected);
  });
});

describe('where the chapter keys go', () => {
  it.each([
    // time, previous, next
    [0, null, 10],
    [1.9, null, 10],
    [2.5, 0, 10],
    [10, 0, 20],
    [11.5, 0, 20],
    [12.5, 10, 20],
    // A seek that landed just short of a start counts as inside that chapter.
    [9.9, 0, 20],
    [19.8, 10, null],
    [21, 10, null],
    [25, 20, null],
    [NaN, null, null],
  ] as const)('at %s s: previous %s, next %s', (time, previous, next) => {
    expect(previousChapterStart(THREE, time)).toBe(previous);
    expect(nextChapterStart(THREE, time)).toBe(next);
  });

  it.each([
    [2, null, 5],
    [6, null, 15],
    [8, 5, 15],
  ] as const)('before and in a late first chapter, at %s s: previous %s, next %s', (t0, p, n) => {
    expect(previousChapterStart(LATE, t0)).toBe(p);
    expect(nextChapterStart(LATE, t0)).toBe(n);
  });

  it('finds nothing without chapters', () => {
    expect(previousChapterStart([], 50)).toBeNull();
    expect(nextChapterStart([], 50)).toBeNull();
  });
});

describe('the chapters the player goes by', () => {
  it('drops unusable starts, puts the rest in order, and keeps one list per answer', () => {
    const raw = [ch(20, 'c'), ch(NaN, 'x'), ch(-1, 'y'), ch(0, 'a'), ch(10, 'b')];
    const kept = usableChapters(raw);
    expect(kept.map((c) => c.title)).toEqual(['a', 'b', 'c']);
    expect(usableChapters(raw)).toBe(kept);
    expect(raw[0].title).toBe('c');
    expect(usableChapters(null)).toEqual([]);
    expect(usableChapters([ch(NaN)])).toBe(usableChapters(undefined));
  });

  it.each([
    [THREE, 30, [1, 2]],
    [LATE, 30, [0, 1]],
    // A start at or past the end (a chapter table longer than the file) marks nothing.
    [THREE, 20, [1]],
    [THREE, NaN, []],
    [THREE, 0, []],
  ] as const)('%j on a %s s bar marks %j', (chapters, duration, expected) => {
    expect(markedChapters(chapters, duration)).toEqual(expected);
  });
});

describe('chapter labels', () => {
  it.each([
    ['Opening', 0, 'en', 'Opening'],
    ['  Trimmed  ', 1, 'en', 'Trimmed'],
    ['', 2, 'en', 'Chapter 3'],
    ['   ', 0, 'vi', 'Chương 1'],
  ] as const)('%j at %i in %s is %j', (title, index, lang, expected) => {
    const translate = (key: Parameters<typeof t>[0], values?: Parameters<typeof t>[1]) =>
      t(key, values, lang);
    expect(chapterLabel(ch(0, title), index, translate)).toBe(expected);
  });
});
