import { describe, expect, it } from 'vitest';
import type { Cue } from './types';
import { activeCues, sameCues } from './lookup';
import { splitStyle } from './style';
import {
  delaySeconds,
  extensionOf,
  fallbackEncoding,
  nameWithoutExtension,
  preferredTrack,
  trackLabel,
} from './tracks';

const cue = (start: number, end: number, text = `${start}`): Cue => ({ start, end, text });
const starts = (cues: readonly Cue[]) => cues.map((c) => c.start);

describe('cue lookup', () => {
  const overlapping = [cue(1, 10), cue(5, 6)];

  it.each([
    [0.99, []],
    [1, [1]],
    [5.5, [1, 5]],
    [6, [1]],
    [7, [1]],
    [10, []],
    [Number.NaN, []],
  ])('overlapping cues at %f s', (t, expected) => {
    expect(starts(activeCues(overlapping, t))).toEqual(expected);
  });

  it('finds nothing in an empty list', () => {
    expect(activeCues([], 3)).toEqual([]);
  });

  it('applies a delay by shifting the time: +2000 ms shows a 10 s cue at 12 s', () => {
    const cues = [cue(10, 11)];
    const at = (elementTime: number, delayMs: number) =>
      activeCues(cues, elementTime - delayMs / 1000).length;
    expect(at(10.5, 2000)).toBe(0);
    expect(at(12, 2000)).toBe(1);
    expect(at(8.9, -1000)).toBe(0);
    expect(at(9, -1000)).toBe(1);
  });

  it('sees a long cue only while it is within the last eight started cues', () => {
    const cues = [cue(0, 100), ...Array.from({ length: 10 }, (_, i) => cue(10 + i, 10.5 + i))];
    // At 16.2 s the latest started cue is 16 (index 7): the long one is the 8th back.
    expect(starts(activeCues(cues, 16.2))).toEqual([0, 16]);
    // One more started cue pushes it out of reach.
    expect(starts(activeCues(cues, 17.2))).toEqual([17]);
  });

  it('finds the same cue objects frame after frame', () => {
    const cues = [cue(1, 5), cue(2, 3)];
    expect(sameCues(activeCues(cues, 2.1), activeCues(cues, 2.9))).toBe(true);
    expect(sameCues(activeCues(cues, 2.9), activeCues(cues, 3.1))).toBe(false);
    expect(sameCues(activeCues(cues, 0), activeCues(cues, 6))).toBe(true);
  });
});

describe('style split', () => {
  const run = (text: string, flags = '') => ({
    text,
    i: flags.includes('i'),
    b: flags.includes('b'),
    u: flags.includes('u'),
  });

  it.each([
    ['<i>one</i> <b>two</b>', [[run('one', 'i'), run(' '), run('two', 'b')]]],
    ['<I>Shout</I>', [[run('Shout', 'i')]]],
    ['<b><i>both</i></b><u>under</u>', [[run('both', 'ib'), run('under', 'u')]]],
    ['<font color="#ff0">yellow</font> text', [[run('yellow text')]]],
    ['<v Bob>Hi <c.loud>there</c>', [[run('Hi there')]]],
    ['<i.narrator>aside</i>', [[run('aside', 'i')]]],
    ['{\\an8}top', [[run('top')]]],
    ['<i>open\nnext</i> line', [[run('open', 'i')], [run('next', 'i'), run(' line')]]],
    ['<b>a\n<u>b\nc</b></u>\nd', [[run('a', 'b')], [run('b', 'bu')], [run('c', 'bu')], [run('d')]]],
    ['a < b > c', [[run('a < b > c')]]],
    // References to 128-159 mean windows-1252; controls are not drawn, blank ones are spaces.
    ['&#150; it&#146;s &#x80;5 &#129;', [[run('\u2013 it\u2019s \u20ac5 \ufffd')]]],
    ['tab&#9;feed&#10;bell&#7;<i>\0\x1b</i>\x85end', [[run('tab feed bell end')]]],
    ['', [[]]],
  ])('%j', (text, expected) => {
    expect(splitStyle(text)).toEqual(expected);
  });
});

describe('track labels', () => {
  it.each([
    ['Movie.mkv', 'Movie.en.srt', 'en.srt'],
    ['Movie.mkv', 'Movie.srt', 'srt'],
    ['Movie.mkv', 'Other.srt', 'Other.srt'],
    ['movie.MKV', 'MOVIE - _.Vie.ass', 'Vie.ass'],
    ['Show.S01E01.mp4', 'Show.S01E01_[eng].srt', '[eng].srt'],
    ['Movie.mkv', 'Movie', 'Movie'],
    ['İstanbul.mp4', 'İstanbul.tr.srt', 'tr.srt'],
  ])('%s with %s is %s', (video, sub, label) => {
    expect(trackLabel(video, sub)).toBe(label);
  });

  it.each([
    ['Movie.mkv', 'Movie'],
    ['a.b.c', 'a.b'],
    ['noext', 'noext'],
    ['trailing.', 'trailing.'],
  ])('name without extension of %s is %s', (name, stem) => {
    expect(nameWithoutExtension(name)).toBe(stem);
  });

  it.each([
    ['/v/Movie.EN.SRT', 'srt'],
    ['C:\\v\\a.ass', 'ass'],
    ['/v.d/noext', ''],
    ['/v/end.', ''],
  ])('extension of %s is %j', (path, ext) => {
    expect(extensionOf(path)).toBe(ext);
  });
});

describe('automatic selection', () => {
  const tracks = (...labels: string[]) =>
    labels.map((label, i) => ({ id: `${i}`, label, path: '' }));

  it.each([
    ['vi', ['en.srt', 'vie.srt', 'Vietsub.srt'], 1],
    ['vi', ['Vietsub.srt', 'en.srt'], 0],
    ['vi', ['eng.srt', 'Viet.ass'], 1],
    ['vi', ['movie [VI].srt', 'vi.srt'], 0],
    ['vi', ['(vie)'], 0],
    ['vi', ['video.srt', 'srt', 'x-vi'], 2],
    ['en', ['vie.srt', 'ENGLISH.srt'], 1],
    ['en', ['vie.srt', 'french.srt'], 0],
    ['en', ['movie.eng_sdh.srt'], 0],
    ['en', ['tv.srt', 'tv_en'], 1],
  ] as const)('in %s picks from %j the track %i', (lang, labels, expected) => {
    expect(preferredTrack(tracks(...labels), lang)).toBe(expected);
  });

  it('picks nothing without tracks', () => {
    expect(preferredTrack([], 'en')).toBe(-1);
  });

  it('sends the legacy encoding of the language', () => {
    expect(fallbackEncoding('vi')).toBe('windows-1258');
    expect(fallbackEncoding('en')).toBe('windows-1252');
  });
});

describe('delay text', () => {
  it.each([
    [1500, '+1.5'],
    [-300, '-0.3'],
    [0, '0.0'],
    [-30000, '-30.0'],
    [40, '0.0'],
    [-40, '0.0'],
  ])('%i ms reads %s', (ms, text) => {
    expect(delaySeconds(ms)).toBe(text);
  });
});
