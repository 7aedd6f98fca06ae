import { describe, expect, it } from 'vitest';
import { parseAssTime, parseSrtTime, parseSubtitles } from './parse';

const srt = (...lines: string[]) => lines.join('\n');
const cue = (start: number, end: number, text: string) => ({ start, end, text });

describe('SubRip and WebVTT times', () => {
  it.each([
    ['00:00:01,000', 1],
    ['00:00:04,500', 4.5],
    ['01:02:03.004', 3723.004],
    ['1:02:03.5', 3723.5],
    ['01:02.5', 62.5],
    ['01:04.000', 64],
    ['1:04.05', 64.05],
    ['00:00.005', 0.005],
    ['01:04.000 line:90% align:start', 64],
    ['cue 00:00:02,25 trailing', 2.25],
    // Slips of real writers: no fraction, blanks inside, a colon before the fraction.
    ['00:01:39', 99],
    ['00: 00: 12,083', 12.083],
    ['00 :00 :12 , 5', 12.5],
    ['00:00:04:609', 4.609],
  ])('%s is %f s', (field, seconds) => {
    expect(parseSrtTime(field)).toBeCloseTo(seconds, 9);
  });

  it.each([['01:39'], ['00:00:012'], ['1:2.500'], ['00:00:1,000'], ['04:609'], ['abc'], ['']])(
    '%s is not a time',
    (field) => {
      expect(parseSrtTime(field)).toBeNaN();
    },
  );
});

describe('ASS times count hundredths', () => {
  it.each([
    ['0:00:01.50', 1.5],
    ['0:00:01.5', 1.5],
    ['0:00:01.05', 1.05],
    ['0:00:01.123', 1.12],
    ['10:00:00:25', 36000.25],
    ['  1:02:03.00 ', 3723],
    ['0:0:0.04', 0.04],
    ['0:1:02.00', 62],
    ['0:00:23', 23],
    ['-0:00:01.50', -1.5],
  ])('%s is %f s', (field, seconds) => {
    expect(parseAssTime(field)).toBeCloseTo(seconds, 9);
  });

  it.each([['0:00:123'], ['0::02.00'], ['0:00'], ['']])('%s is not a time', (field) => {
    expect(parseAssTime(field)).toBeNaN();
  });
});

// The time scanners are written by hand for speed; these references state
// the patterns they must agree with, on random strings of the characters
// that matter.
const SRT_PATTERN = new RegExp(
  [
    String.raw`(\d{1,2}) *: *(\d{1,2}) *: *(\d{2})(?: *[.,:] *(\d{1,3})|(?!\d))`,
    String.raw`(\d{1,2}) *: *(\d{2}) *[.,] *(\d{1,3})`,
  ]
    .join('|')
    .replaceAll(' *', '[ \\t]*'),
);

function srtReference(field: string): number {
  const m = SRT_PATTERN.exec(field);
  if (!m) return NaN;
  const ms = (f: string | undefined) => Number((f ?? '').padEnd(3, '0')) / 1000;
  if (m[1] !== undefined) return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]) + ms(m[4]);
  return Number(m[5]) * 60 + Number(m[6]) + ms(m[7]);
}

function assReference(field: string): number {
  const m = /(-?)(\d+):(\d{1,2}):(\d{1,2})(?:[.:](\d{1,3})|(?!\d))/.exec(field.trim());
  if (!m) return NaN;
  const [h, min, sec] = [m[2], m[3], m[4]].map(Number);
  const value = h * 3600 + min * 60 + sec + Number((m[5] ?? '').padEnd(2, '0').slice(0, 2)) / 100;
  return m[1] ? -value : value;
}

/** Near-misses of valid times: a template with a few random edits and some padding. */
function mutatedFields(count: number, templates: string[]): string[] {
  const alphabet = '0123456789:.,, \t-a';
  let seed = 12345;
  const rnd = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  const char = () => alphabet[rnd(alphabet.length)];
  return Array.from({ length: count }, () => {
    let s = templates[rnd(templates.length)];
    for (let edits = rnd(4); edits > 0; edits--) {
      const at = rnd(s.length + 1);
      const kind = rnd(3);
      if (kind === 0) s = s.slice(0, at) + char() + s.slice(at);
      else if (kind === 1) s = s.slice(0, at) + s.slice(at + 1);
      else s = s.slice(0, at) + char() + s.slice(at + 1);
    }
    return char().repeat(rnd(3)) + s + char().repeat(rnd(3));
  });
}

describe('time scanners agree with their patterns', () => {
  it.each([
    [
      'SubRip/WebVTT',
      parseSrtTime,
      srtReference,
      ['00:00:01,000', '1:02:03.5', '01:02.50', '0:00:04:609'],
    ],
    ['ASS', parseAssTime, assReference, ['0:00:01.50', '10:00:00:25', '123:45:06.7', '-0:0:2']],
  ])('%s', (_name, scan, reference, templates) => {
    const fields = mutatedFields(50000, templates);
    const differ = fields.filter((f) => {
      const [a, b] = [scan(f), reference(f)];
      return Number.isNaN(a) ? !Number.isNaN(b) : !(Math.abs(a - b) < 1e-9);
    });
    expect(differ).toEqual([]);
    // The sample must reach both outcomes to mean anything.
    expect(fields.filter((f) => !Number.isNaN(reference(f))).length).toBeGreaterThan(5000);
  });
});

describe('SubRip/WebVTT parser', () => {
  it.each([
    [
      'BOM, Windows line endings, numbered cue with two lines',
      '\uFEFF1\r\n00:00:01,000 --> 00:00:04,500\r\nHello\r\nthere\r\n\r\n',
      [cue(1, 4.5, 'Hello\nthere')],
    ],
    [
      'WebVTT header, NOTE block, hours omitted, cue settings',
      srt(
        'WEBVTT',
        '',
        'NOTE made by hand',
        'still the note',
        '',
        '01:02.5 --> 01:04.000 line:90%',
        'Hi',
      ),
      [cue(62.5, 64, 'Hi')],
    ],
    [
      'WebVTT identifiers, STYLE block and tags kept',
      srt(
        'WEBVTT',
        '',
        'STYLE',
        '::cue { color: yellow }',
        '',
        'intro',
        '00:01.000 --> 00:02.000 align:start position:10%',
        '<v Bob><i>hey</i>',
      ),
      [cue(1, 2, '<v Bob><i>hey</i>')],
    ],
    [
      'arrow with extra spaces and a third field',
      srt('1', '00:00:01,000     -->    00:00:02,000 --> junk', 'A'),
      [cue(1, 2, 'A')],
    ],
    ['arrow without spaces', srt('00:00:01,000-->00:00:02,000', 'A'), [cue(1, 2, 'A')]],
    [
      'cue numbers without text and stray numbers',
      srt(
        '1',
        '00:00:01,000 --> 00:00:02,000',
        '',
        '2',
        '00:00:03,000 --> 00:00:04,000',
        '   ',
        '',
        '3',
        '',
        '4',
        '00:00:05,000 --> 00:00:06,000',
        'kept',
      ),
      [cue(5, 6, 'kept')],
    ],
    [
      'several blank lines and trailing spaces',
      srt('', '', '1', '00:00:01,000 --> 00:00:02,000', '  spaced  ', '', '', '', ''),
      [cue(1, 2, 'spaced')],
    ],
    [
      'a broken timing line skips only its block',
      srt(
        '1',
        '00:00:01 --> soon',
        'lost',
        '',
        'more lost',
        '',
        '2',
        '00:00:03,000 --> 00:00:04,000',
        'found',
      ),
      [cue(3, 4, 'found')],
    ],
    [
      'an arrow inside the text stays text',
      srt('00:00:01,000 --> 00:00:02,000', 'left --> right'),
      [cue(1, 2, 'left --> right')],
    ],
  ])('%s', (_name, text, expected) => {
    expect(parseSubtitles(text, 'srt')).toEqual(expected);
  });

  it('splits cues that are not separated by a blank line', () => {
    const text = srt(
      '1',
      '00:00:01,000 --> 00:00:02,000',
      'First',
      '2',
      '00:00:03,000 --> 00:00:04,000',
      'Second',
      'two lines',
      '00:00:05,000 --> 00:00:06,000',
      'Third',
    );
    expect(parseSubtitles(text, 'srt')).toEqual([
      cue(1, 2, 'First'),
      cue(3, 4, 'Second\ntwo lines'),
      cue(5, 6, 'Third'),
    ]);
  });

  it('reads LF, CRLF, CR-only and mixed line breaks alike', () => {
    const lines = [
      'WEBVTT',
      '',
      '1',
      '00:00:01,000 --> 00:00:02,500 line:90%',
      'First --> line',
      'second',
      '',
      '',
      '00:00:03,000 --> 00:00:04,000',
      'Third',
      '2',
      '00:00:05,000 --> 00:00:06,000',
      'Fourth',
    ];
    const expected = [
      cue(1, 2.5, 'First --> line\nsecond'),
      cue(3, 4, 'Third'),
      cue(5, 6, 'Fourth'),
    ];
    let seed = 7;
    const mixed = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return ['\n', '\r\n', '\r', '\r\r\n'][seed % 4];
    };
    for (const join of [() => '\n', () => '\r\n', () => '\r', () => '\r\r\n', mixed]) {
      const text = lines.map((l) => l + join()).join('');
      expect(parseSubtitles(text, 'vtt')).toEqual(expected);
    }
  });

  it('leaves control characters out of the text, and lines of nothing else', () => {
    const text = srt(
      '00:00:01,000 --> 00:00:02,000',
      'a\tb\vc\x1b[0m\u0085d',
      '\u009f',
      'end\0\0\0',
      '',
      '00:00:03,000 --> 00:00:04,000',
      '\0\0\x7f',
    );
    expect(parseSubtitles(text, 'srt')).toEqual([cue(1, 2, 'a b c[0m d\nend')]);
  });

  it('reads any extension other than ass and ssa as SubRip/WebVTT', () => {
    const text = srt('00:00:01.000 --> 00:00:02.000', 'A');
    for (const ext of ['srt', 'vtt', 'VTT', 'txt', ''])
      expect(parseSubtitles(text, ext)).toEqual([cue(1, 2, 'A')]);
  });
});

const ASS_HEAD = srt(
  '[Script Info]',
  'Title: test',
  'Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,not an event',
  '',
  '[V4+ Styles]',
  'Format: Name, Fontname, Fontsize',
  'Style: Default,Arial,20',
  '',
);

describe('ASS/SSA parser', () => {
  it.each([
    [
      'standard format, commas and override blocks in the text',
      srt(
        ASS_HEAD,
        '[Events]',
        'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
        'Dialogue: 0,0:00:01.50,0:00:03.00,Default,,0,0,0,,{\\i1}Hello, world\\NBye',
      ),
      [cue(1.5, 3, 'Hello, world\nBye')],
    ],
    [
      'dialogue before any format line uses positions 1, 2 and 9',
      srt('[Events]', 'Dialogue: 0,0:00:02.00,0:00:04.00,Default,,0,0,0,,Text, with comma'),
      [cue(2, 4, 'Text, with comma')],
    ],
    [
      'format line without Name',
      srt(
        '[events]',
        'Format: Layer, Start, End, Style, MarginL, MarginR, MarginV, Effect, Text',
        'Dialogue: 0,0:00:01.00,0:00:02.00,Default,0,0,0,,Short, format',
      ),
      [cue(1, 2, 'Short, format')],
    ],
    [
      'SSA format with Marked and a reordered Text',
      srt('[EVENTS]', 'format: Text, Start, End', 'dialogue: Hi there,0:00:01.00,0:00:02.00'),
      [cue(1, 2, 'Hi there,0:00:01.00,0:00:02.00')],
    ],
    [
      'Comment lines, \\n, \\h, nested styling and empty text',
      srt(
        '[Events]',
        'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
        'Comment: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,a comment',
        'Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(10,20)\\b1}one\\ntwo\\hthree{\\b0}',
        'Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\p1}',
        'Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,Keep \\H as it is',
      ),
      [cue(1, 2, 'one\ntwo three'), cue(5, 6, 'Keep \\H as it is')],
    ],
    [
      'a [Fonts] section after [Events] ends the events',
      srt(
        '[Events]',
        'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
        'Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,inside',
        '',
        '[Fonts]',
        'fontname: a.ttf',
        'Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,outside',
      ),
      [cue(1, 2, 'inside')],
    ],
    [
      'control characters left out of the text, blank ones as spaces',
      srt(
        '[Events]',
        'Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,\x07one\ttwo\\Nthree\0',
        'Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,\0\x1b',
      ),
      [cue(1, 2, 'one two\nthree')],
    ],
    [
      'unreadable times and short lines are skipped',
      srt(
        '[Events]',
        'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
        'Dialogue: 0,bad,0:00:02.00,Default,,0,0,0,,no start',
        'Dialogue: 0,0:00:01.00',
        'Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,ok',
      ),
      [cue(3, 4, 'ok')],
    ],
  ])('%s', (_name, text, expected) => {
    expect(parseSubtitles(text, 'ass')).toEqual(expected);
  });

  it('uses the ASS parser for ssa as well, after a BOM and with CRLF', () => {
    const text =
      '\uFEFF[Events]\r\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n' +
      'Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,NTP,0000,0000,0000,!Effect,Hi\r\n';
    expect(parseSubtitles(text, 'SSA')).toEqual([cue(1, 2, 'Hi')]);
  });

  it('a later format line replaces the earlier one', () => {
    const text = srt(
      '[Events]',
      'Format: Start, End, Text',
      'Dialogue: 0:00:01.00,0:00:02.00,first',
      'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
      'Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,second',
    );
    expect(parseSubtitles(text, 'ass')).toEqual([cue(1, 2, 'first'), cue(3, 4, 'second')]);
  });
});

describe('sorting', () => {
  it('sorts by start and keeps the file order of equal starts', () => {
    const text = srt(
      '00:00:05,000 --> 00:00:06,000',
      'late',
      '',
      '00:00:01,000 --> 00:00:02,000',
      'early A',
      '',
      '00:00:03,000 --> 00:00:04,000',
      'middle',
      '',
      '00:00:01,000 --> 00:00:09,000',
      'early B',
    );
    expect(parseSubtitles(text, 'srt').map((c) => c.text)).toEqual([
      'early A',
      'early B',
      'middle',
      'late',
    ]);
  });
});
