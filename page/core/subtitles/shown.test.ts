import { describe, expect, it } from 'vitest';
import { parseSubtitles } from './parse';
import { splitStyle, type StyledRun } from './style';

// Subtitle files as tools in use write them, each checked for what the
// overlay would show: the times and the text of every cue, with italic as
// /x/, bold as *x* and underline as _x_.

const lines = (...l: string[]) => l.join('\n');

function mark(run: StyledRun): string {
  let t = run.text;
  if (run.u) t = `_${t}_`;
  if (run.b) t = `*${t}*`;
  if (run.i) t = `/${t}/`;
  return t;
}

function shown(text: string, ext: string) {
  return parseSubtitles(text, ext).map((c) => [
    c.start,
    c.end,
    ...splitStyle(c.text).map((runs) => runs.map(mark).join('')),
  ]);
}

const ASS_EVENTS = lines(
  '[Script Info]',
  'ScriptType: v4.00+',
  '',
  '[Events]',
  'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
);

describe('what real subtitle files show', () => {
  it.each([
    [
      'WebVTT character references',
      'vtt',
      lines(
        'WEBVTT',
        '',
        '00:00:01.000 --> 00:00:02.000',
        'Tom &amp; Jerry &lt;3 &gt; &quot;x&quot;&nbsp;y &lrm;&rlm;&#233;&#xE9;&#x1F600;',
        '',
        '00:00:02.000 --> 00:00:03.000',
        '&lt;i&gt;not a tag &unknown; &amp &#0; &#x110000;',
      ),
      [
        [1, 2, 'Tom & Jerry <3 > "x"\u00a0y \u200e\u200féé😀'],
        [2, 3, '<i>not a tag &unknown; &amp \ufffd \ufffd'],
      ],
    ],
    [
      'auto-generated captions with timestamp and class tags',
      'vtt',
      lines(
        'WEBVTT',
        'Kind: captions',
        'Language: en',
        '',
        '00:05:02.000 --> 00:05:04.199 align:start position:0%',
        'this<00:05:04.199><c> will</c><05:04.500><c.colorE5E5E5> work</c>',
        '',
        '00:05:04.199 --> 00:05:06.500',
        '<v Roger Bingham>We are in <lang en-GB>New York</lang> <ruby>漢<rt>kan</rt></ruby> at <3:00',
      ),
      [
        [302, 304.199, 'this will work'],
        [304.199, 306.5, 'We are in New York 漢kan at <3:00'],
      ],
    ],
    [
      'SubRip character references and tags',
      'srt',
      lines('1', '00:00:01,000 --> 00:00:02,000', 'Fish &amp; chips <i>&lt;hot&gt;</i>'),
      [[1, 2, 'Fish & chips /<hot>/']],
    ],
    [
      'lone carriage returns end lines (classic Mac files)',
      'srt',
      '1\r00:00:01,000 --> 00:00:02,000\rMac line\rsecond\r\r2\r00:00:03,000 --> 00:00:04,000\rNext\r',
      [
        [1, 2, 'Mac line', 'second'],
        [3, 4, 'Next'],
      ],
    ],
    [
      'lone carriage returns in ASS',
      'ass',
      `${ASS_EVENTS}\rDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Old Mac\r`.replaceAll(
        '\n',
        '\r',
      ),
      [[1, 2, 'Old Mac']],
    ],
    [
      'SubRip text that goes on after blank lines',
      'srt',
      lines(
        '1',
        '00:00:01,000 --> 00:00:03,000',
        '',
        '',
        "You really don't remember",
        'anything?',
        '',
        '2',
        '00:00:04,000 --> 00:00:05,000',
        'Line one',
        '',
        'line two after a blank',
        'three',
        '3',
        '00:00:06,000 --> 00:00:07,000',
        'Last',
        '',
        '4',
        '',
        '5',
        '00:00:08,000 --> 00:00:09,000',
        'Go left -> right',
        '',
        'A -> B',
      ),
      [
        [1, 3, "You really don't remember", 'anything?'],
        [4, 5, 'Line one', 'line two after a blank', 'three'],
        [6, 7, 'Last'],
        [8, 9, 'Go left -> right', 'A -> B'],
      ],
    ],
    [
      'WebVTT notes between cues stay out of the text',
      'vtt',
      lines(
        'WEBVTT',
        '',
        '00:01.000 --> 00:02.000',
        'A',
        '',
        'NOTE this is a note',
        '',
        'stray words',
        '',
        '00:03.000 --> 00:04.000',
        'B',
      ),
      [
        [1, 2, 'A'],
        [3, 4, 'B'],
      ],
    ],
    [
      'italic, bold and underline across the lines of a cue',
      'srt',
      lines(
        '1',
        '00:00:01,000 --> 00:00:02,000',
        '<i>First line',
        'second line</i>',
        '',
        '2',
        '00:00:03,000 --> 00:00:04,000',
        '<b>bold <u>and',
        'under</b>lined</u>',
        'plain',
        '',
        '3',
        '00:00:05,000 --> 00:00:06,000',
        'a new cue starts plain',
      ),
      [
        [1, 2, '/First line/', '/second line/'],
        [3, 4, '*bold **_and_*', '*_under_*_lined_', 'plain'],
        [5, 6, 'a new cue starts plain'],
      ],
    ],
    [
      'ASS drawings are dropped, positions are not drawings',
      'ass',
      lines(
        ASS_EVENTS,
        'Dialogue: 0,0:00:01.00,0:00:02.00,Sign,,0,0,0,,{\\p1}m 0 0 l 100 0 100 100 0 100{\\p0}Sign text',
        'Dialogue: 0,0:00:03.00,0:00:04.00,Sign,,0,0,0,,{\\pos(10,10)\\p2}m 0 0 l 1 1 0 1',
        'Dialogue: 0,0:00:05.00,0:00:06.00,Sign,,0,0,0,,before{\\p1\\bord0}m 0 0 b 1 2 3 4{\\p0}after',
        'Dialogue: 0,0:00:07.00,0:00:08.00,Default,,0,0,0,,{\\pos(320,50)\\pbo0}{\\i1}Shown{\\i0}',
      ),
      [
        [1, 2, 'Sign text'],
        [5, 6, 'beforeafter'],
        [7, 8, 'Shown'],
      ],
    ],
    [
      'SubRip times as tools write them',
      'srt',
      lines(
        '1',
        '00:01:39 --> 00:01:41,040',
        'no milliseconds',
        '',
        '2',
        '00: 00: 12,083 --> 00: 00: 14,100',
        'spaces inside',
        '',
        '3',
        '00:00:04:609 --> 00:00:05:010',
        'colon before the milliseconds',
        '',
        '4',
        '00:00:20,000 -> 00:00:21,500',
        'short arrow',
      ),
      [
        [4.609, 5.01, 'colon before the milliseconds'],
        [12.083, 14.1, 'spaces inside'],
        [20, 21.5, 'short arrow'],
        [99, 101.04, 'no milliseconds'],
      ],
    ],
    [
      'ASS times as tools write them',
      'ass',
      lines(
        ASS_EVENTS,
        'Dialogue: 0,0:0:0.04,0:0:2.5,Default,,0,0,0,,one-digit fields',
        'Dialogue: 0,0:00:23,0:00:25,Default,,0,0,0,,no fraction',
        'Dialogue: 0,-0:00:01.50,0:00:01.00,Default,,0,0,0,,before zero',
      ),
      [
        [0, 1, 'before zero'],
        [0.04, 2.5, 'one-digit fields'],
        [23, 25, 'no fraction'],
      ],
    ],
  ])('%s', (_name, ext, text, expected) => {
    expect(shown(text, ext)).toEqual(
      expected.map(([start, end, ...rest]) => [
        expect.closeTo(start as number, 6),
        expect.closeTo(end as number, 6),
        ...rest,
      ]),
    );
  });
});

describe('long damaged lines', () => {
  // A binary file renamed .srt gives lines of any length; scanning them for
  // tags must cost time in proportion to their length.
  it.each([
    ['<a', 'srt'],
    ['{', 'srt'],
    ['<1:', 'srt'],
    ['&#1', 'srt'],
    ['{', 'ass'],
  ])('a 1 MB line of %s is styled and parsed at once', (unit, ext) => {
    const line = unit.repeat(Math.ceil(1_000_000 / unit.length));
    const text =
      ext === 'ass'
        ? `${ASS_EVENTS}\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,${line}`
        : `1\n00:00:01,000 --> 00:00:02,000\n${line}`;
    const t0 = performance.now();
    const styled = splitStyle(line);
    const styleMs = performance.now() - t0;
    const cues = parseSubtitles(text, ext);
    const parseMs = performance.now() - t0 - styleMs;
    console.log(
      `1 MB line of "${unit}" (${ext}): style split ${styleMs.toFixed(1)} ms, ` +
        `parse ${parseMs.toFixed(1)} ms (target < 100 ms)`,
    );
    expect(styled).toEqual([[{ text: line, i: false, b: false, u: false }]]);
    expect(cues).toEqual([{ start: 1, end: 2, text: line }]);
    // A bound far above the target, so that only a return of the quadratic
    // scan fails it, not a busy machine.
    expect(styleMs + parseMs).toBeLessThan(2000);
  });

  it.each([['\r'], ['\r\r\n'], ['\n\r']])('1 MB of %j line breaks is split at once', (unit) => {
    const breaks = unit.repeat(Math.ceil(1_000_000 / unit.length));
    const t0 = performance.now();
    const cues = parseSubtitles(`1\n00:00:01,000 --> 00:00:02,000\nx${breaks}y`, 'srt');
    const ms = performance.now() - t0;
    console.log(`1 MB of ${JSON.stringify(unit)} line breaks: parse ${ms.toFixed(1)} ms`);
    expect(cues).toEqual([{ start: 1, end: 2, text: 'x\ny' }]);
    expect(ms).toBeLessThan(2000);
  });
});
