// Properties of the subtitle readers on random and hostile input. Subtitle
// files come from anywhere, so whatever the bytes, the parsers must return
// cues the overlay can show, and each pass over a line must stay linear.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { Cue } from './types';
import { LOOKBACK, activeCues } from './lookup';
import { parseSubtitles } from './parse';
import { splitStyle } from './style';

// Enough runs to reach the odd branches, few enough that the whole file takes
// a few seconds; a failure prints the seed that reproduces it.
const RUNS = { numRuns: 300 };

const two = (n: number) => String(n).padStart(2, '0');

/** The first control character of `text` other than a line feed, as "U+XXXX", or null. */
function controlIn(text: string): string | null {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if ((c < 0x20 && c !== 10) || (c >= 0x7f && c <= 0x9f)) {
      return `U+${c.toString(16).padStart(4, '0')}`;
    }
  }
  return null;
}

/**
 * What the parsers promise of their cues, or null when all of it holds: sorted
 * by start, each starting at a finite time not below zero and ending at a
 * finite time, with trimmed, non-empty text free of control characters but the
 * line feeds between its lines. A cue keeps the times its file gives it, also
 * when it ends when or before it starts: the lookup never shows such a cue.
 */
function broken(cues: Cue[]): string | null {
  for (let i = 0; i < cues.length; i++) {
    const { start, end, text } = cues[i];
    const at = `cue ${i} ${JSON.stringify(cues[i])}`;
    if (!Number.isFinite(start) || start < 0) return `${at}: start`;
    if (!Number.isFinite(end)) return `${at}: end`;
    if (i > 0 && start < cues[i - 1].start) return `${at}: out of order`;
    if (!text || text !== text.trim()) return `${at}: text not trimmed`;
    const control = controlIn(text);
    if (control) return `${at}: ${control} in the text`;
  }
  return null;
}

// Random input built from what subtitle files are made of, with the slips of
// careless writers, so that most runs get past the first line and make cues.

/** A time in milliseconds as SubRip/WebVTT writers write it, slips included. */
const writeTime = (ms: number, form: number) => {
  const [h, m, s, f] = [
    Math.floor(ms / 3_600_000),
    Math.floor(ms / 60_000) % 60,
    Math.floor(ms / 1000) % 60,
    ms % 1000,
  ];
  const fff = String(f).padStart(3, '0');
  switch (form) {
    case 0:
      return `${two(h)}:${two(m)}:${two(s)},${fff}`;
    case 1:
      return `${two(h)}:${two(m)}:${two(s)}.${fff}`;
    case 2:
      return `${two(m + 60 * h)}:${two(s)}.${fff}`; // minutes past 59 when hours are left out
    case 3:
      return `${h}:${two(m)}:${two(s)}:${fff}`;
    case 4:
      return `${two(h)}: ${two(m)}: ${two(s)} , ${fff.replace(/0+$/, '') || '0'}`;
    default:
      return `${two(h)}:${two(m)}:${two(s)}`;
  }
};
const timing = fc
  .tuple(
    fc.nat(99 * 3_600_000),
    fc.oneof({ arbitrary: fc.nat(10_000), weight: 4 }, fc.integer({ min: -2000, max: 0 })),
    fc.nat(5),
    fc.nat(5),
    fc.constantFrom(' --> ', '-->', ' -> ', ' --> --> ', ' '),
  )
  .map(([start, length, a, b, arrow]) => {
    const end = Math.max(0, start + length);
    return `${writeTime(start, a)}${arrow}${writeTime(end, b)}`;
  });
const assTime = fc
  .tuple(fc.nat(12), fc.nat(59), fc.nat(59), fc.nat(99), fc.nat(9))
  // One in ten below zero, as in scripts shifted earlier.
  .map(([h, m, s, cs, sign]) => `${sign ? '' : '-'}${h}:${two(m)}:${two(s)}.${two(cs)}`);
const words = fc.string({
  unit: fc.constantFrom(
    ...'ab Zé 1 : , . - '.split(''),
    ...['->', '-->', '<i>', '</i>', '<b', '>', '{\\i1}', '{', '}', '\\N', '\\h', '\\p1', '\\p0'],
    ...['&amp;', '&#150;', '&#9;', '&#x1F;', '&lt', '<00:01.500>', '\t', '\0', '\x0b', '\x1b'],
    ...['\u0085', '\u009f', '\u00a0', '\ufeff', '\u2028', '😀', '\ud800'],
  ),
  maxLength: 12,
});
const lineBreak = fc.constantFrom('\n', '\r\n', '\r', '\r\r\n');
/** Lines ended by random line breaks. */
const joined = (lines: fc.Arbitrary<string[]>) =>
  fc
    .tuple(lines, fc.array(lineBreak, { minLength: 1, maxLength: 8 }))
    .map(([ls, breaks]) => ls.map((l, k) => l + breaks[k % breaks.length]).join(''));

const srtLine = fc.oneof(
  timing,
  fc.tuple(timing, words).map(([t, rest]) => `${t} ${rest}`),
  fc.nat(30).map(String),
  fc.constantFrom('', ' ', 'WEBVTT', 'NOTE', 'STYLE', '\ufeffWEBVTT - x'),
  { arbitrary: words, weight: 3 },
);
// A cue as files hold it (a number, a timing line and some text), followed
// by a blank line or, as in careless files, not.
const srtCue = fc
  .tuple(fc.option(fc.nat(30)), timing, fc.array(words, { maxLength: 3 }), fc.boolean())
  .map(([n, t, text, blank]) => [
    ...(n === null ? [] : [String(n)]),
    t,
    ...text,
    ...(blank ? [''] : []),
  ]);
const srtText = joined(
  fc
    .tuple(
      fc.constantFrom([], ['WEBVTT', ''], ['\ufeffWEBVTT']),
      fc.array(
        fc.oneof(
          { arbitrary: srtCue, weight: 3 },
          srtLine.map((l) => [l]),
        ),
        { maxLength: 20, size: 'medium' },
      ),
    )
    .map(([head, parts]) => [...head, ...parts.flat()]),
);

const assLine = fc.oneof(
  fc.constantFrom('[Events]', '[Script Info]', '[Fonts]', ''),
  fc
    .shuffledSubarray(['Layer', 'Start', 'End', 'Style', 'Name', 'Effect', 'Text'])
    .map((names) => `Format: ${names.join(', ')}`),
  fc.tuple(assTime, assTime, words).map(([a, b, text]) => `Dialogue: ${text},${a},${b}`),
  words,
);
const assDialogue = fc
  .tuple(fc.constantFrom('Dialogue', 'dialogue', 'Comment'), assTime, assTime, words)
  .map(([kind, a, b, text]) => `${kind}: 0,${a},${b},Default,,0,0,0,,${text}`);
const assText = joined(
  fc
    .tuple(
      fc.array(assLine, { maxLength: 3 }),
      fc.array(fc.oneof({ arbitrary: assDialogue, weight: 4 }, assLine), {
        maxLength: 20,
        size: 'medium',
      }),
    )
    .map(([before, events]) => [...before, '[Events]', ...events]),
);

const anyText = fc.oneof(
  srtText,
  assText,
  joined(fc.array(fc.oneof(srtLine, assLine), { maxLength: 30 })),
  fc.string({ unit: 'binary', maxLength: 200 }),
);

describe('subtitle parser properties', () => {
  it.each(['srt', 'vtt', 'ass'])('any text as %s gives cues the overlay can show', (ext) => {
    fc.assert(
      fc.property(anyText, (text) => {
        expect(broken(parseSubtitles(text, ext))).toBeNull();
      }),
      RUNS,
    );
  });

  it.each([
    ['srt', ','],
    ['vtt', '.'],
  ])('%s: parse, print and parse again gives the same cues', (ext, comma) => {
    fc.assert(
      fc.property(srtText, (text) => {
        const cues = parseSubtitles(text, ext);
        expect(parseSubtitles(printCues(cues, ext, comma), ext)).toEqual(cues);
      }),
      RUNS,
    );
  });
});

/** A time as the SubRip/WebVTT reader reads it back: at most two digits for hours and minutes. */
function clock(seconds: number, comma: string): string {
  const whole = Math.floor(seconds);
  const ms = Math.round((seconds - whole) * 1000);
  const h = Math.min(99, Math.floor(whole / 3600));
  const m = Math.min(99, Math.floor((whole - h * 3600) / 60));
  const s = whole - h * 3600 - m * 60;
  return `${two(h)}:${two(m)}:${two(s)}${comma}${String(ms).padStart(3, '0')}`;
}

/** Cues written as a SubRip file, or as a WebVTT file for "vtt". */
function printCues(cues: Cue[], ext: string, comma: string): string {
  const blocks = cues.map(
    (c, i) => `${i + 1}\n${clock(c.start, comma)} --> ${clock(c.end, comma)}\n${c.text}\n`,
  );
  return (ext === 'vtt' ? 'WEBVTT\n\n' : '') + blocks.join('\n');
}

describe('style splitter properties', () => {
  const plain = fc.string({ unit: fc.constantFrom(...'ab Zé1:;,./-'.split('')), maxLength: 20 });

  it('any text gives one line of runs per line, with no control characters', () => {
    fc.assert(
      fc.property(fc.oneof(words, fc.string({ unit: 'binary', maxLength: 100 })), (text) => {
        const lines = splitStyle(text);
        expect(lines).toHaveLength(text.split('\n').length);
        for (const runs of lines) {
          for (let k = 0; k < runs.length; k++) {
            const { text: run, i, b, u } = runs[k];
            expect(run).not.toBe('');
            expect(controlIn(run) ?? (run.includes('\n') ? 'line feed' : null)).toBeNull();
            // Neighbours drawn alike are one run.
            const prev = runs[k - 1];
            if (prev) expect([prev.i, prev.b, prev.u]).not.toEqual([i, b, u]);
          }
        }
      }),
      RUNS,
    );
  });

  it('text without markup is kept as it is, and a tag pair styles all of it', () => {
    fc.assert(
      fc.property(plain, fc.constantFrom('i', 'b', 'u'), (text, tag) => {
        const flags = { i: false, b: false, u: false };
        const expected = text ? [[{ text, ...flags }]] : [[]];
        expect(splitStyle(text)).toEqual(expected);
        const styled = text ? [[{ text, ...flags, [tag]: true }]] : [[]];
        expect(splitStyle(`<${tag}>${text}</${tag}>`)).toEqual(styled);
      }),
      RUNS,
    );
  });
});

describe('cue lookup properties', () => {
  // Sorted cues with times on a coarse grid, so that many share a start or an
  // end and the times looked up often fall exactly on one.
  const cues = fc
    .array(fc.tuple(fc.nat(40), fc.integer({ min: 1, max: 30 })), { maxLength: 30 })
    .map((pairs) =>
      pairs
        .map(([start, length], k) => ({
          start: start / 2,
          end: (start + length) / 2,
          text: `${k}`,
        }))
        .sort((a, b) => a.start - b.start),
    );
  const moment = fc.oneof(
    fc.nat(80).map((n) => n / 4),
    fc.constantFrom(-1, Number.NaN, Number.POSITIVE_INFINITY, Number.NEGATIVE_INFINITY),
  );

  it('finds exactly the cues on screen among the latest that started, in order', () => {
    fc.assert(
      fc.property(cues, moment, (list, t) => {
        const latest = list.filter((c) => c.start <= t).slice(-LOOKBACK);
        expect(activeCues(list, t)).toEqual(latest.filter((c) => t < c.end));
      }),
      RUNS,
    );
  });
});

describe('parse and style time stays linear in a hostile line', () => {
  const cueWith = (line: string) => `1\n00:00:01,000 --> 00:00:02,000\n${line}`;
  const events = '[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV';
  // Each maker gives about `size` characters of one kind of damage.
  const hostile: [string, (size: number) => string, (text: string) => unknown][] = [
    ['unclosed tags', (n) => '<a'.repeat(n / 2), splitStyle],
    ['unclosed braces', (n) => '{'.repeat(n), splitStyle],
    ['timestamp-like tags', (n) => '<1:2'.repeat(n / 4), splitStyle],
    ['broken references', (n) => '&#1'.repeat(n / 3), splitStyle],
    ['control characters', (n) => 'a\0\t'.repeat(n / 3), splitStyle],
    [
      'cue text of control characters',
      (n) => cueWith('\0\x1b'.repeat(n / 2)),
      (t) => parseSubtitles(t, 'srt'),
    ],
    [
      'cue text of unclosed tags',
      (n) => cueWith('<i'.repeat(n / 2)),
      (t) => parseSubtitles(t, 'srt'),
    ],
    ['arrows', (n) => cueWith('->'.repeat(n / 2)), (t) => parseSubtitles(t, 'srt')],
    ['time fragments', (n) => '0 : 0 :'.repeat(n / 7) + ' --> x', (t) => parseSubtitles(t, 'srt')],
    ['digits and blanks', (n) => `1${' '.repeat(n)}:-->`, (t) => parseSubtitles(t, 'srt')],
    ['carriage returns', (n) => cueWith('a\r'.repeat(n / 2)), (t) => parseSubtitles(t, 'vtt')],
    [
      'timing lines only',
      (n) => cueWith('00:01.000 --> 00:02.000\n'.repeat(n / 24)),
      (t) => parseSubtitles(t, 'srt'),
    ],
    [
      'ASS times',
      (n) => `${events}, Effect, Text\nDialogue: 0,${'1:1.'.repeat(n / 4)},0:00:02.00,,,,,,,x`,
      (t) => parseSubtitles(t, 'ass'),
    ],
    [
      'ASS override blocks',
      (n) =>
        `${events}, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,,,,,,,${'{\\p1}x'.repeat(n / 6)}`,
      (t) => parseSubtitles(t, 'ass'),
    ],
    [
      'ASS fields',
      (n) => `${events}, ${'x,'.repeat(n / 2)}Text, Start\nDialogue: ${','.repeat(n)}`,
      (t) => parseSubtitles(t, 'ass'),
    ],
  ];

  /** Best of three runs, in milliseconds per megabyte of input. */
  function cost(text: string, run: (text: string) => unknown): number {
    let best = Infinity;
    for (let k = 0; k < 3; k++) {
      const t0 = performance.now();
      run(text);
      best = Math.min(best, performance.now() - t0);
    }
    return (best / text.length) * 1e6;
  }

  // A linear scan costs about the same per character at any size; a quadratic
  // one costs 16 times more per character at each step below. Linear code still
  // gets slower per character as its work outgrows the caches and the young
  // heap (up to 5 times from a few kilobytes to a megabyte of short lines), so
  // the bound is 10 times, with costs under 50 ms per megabyte taken as 50:
  // at the smallest size the timer's noise outweighs the work. The 64 KB step
  // catches a quadratic scan before the 1 MB run would take minutes. The
  // figures against the 100 ms target come from the page's benchmark (npm run
  // bench:subs); nothing here depends on the machine's speed.
  it.each(hostile)('%s', (_name, make, run) => {
    let previous = Infinity;
    for (const size of [4_000, 64_000, 1_000_000]) {
      const now = cost(make(size), run);
      expect(now, `ms per MB at ${size} characters`).toBeLessThan(10 * Math.max(previous, 50));
      previous = now;
    }
  });
});
