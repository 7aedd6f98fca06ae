import { describe, expect, it } from 'vitest';
import type { BarCover } from '../subtitlePlacement';
import { liftScript, readLiftable, styledLift, type Lift } from './styledLift';

const shown = (top: number, bottom: number): BarCover => ({ shown: true, top, bottom });

describe('how far styled lines move for the bars', () => {
  // A 1280×720 surface; a 16:9 picture fills it, a 2.39:1 one is letterboxed 92 px each side.
  const full = { left: 0, top: 0, width: 1280, height: 720 };
  const wide = { left: 0, top: 92, width: 1280, height: 536 };
  it.each<[string, typeof full, number, BarCover, Lift]>([
    [
      'the bottom bar over a full picture, 1080 units',
      full,
      1080,
      shown(56, 104),
      { bottom: 156, top: 84 },
    ],
    ['the same at 288 units, rounded up', full, 288, shown(56, 104), { bottom: 42, top: 23 }],
    [
      'hidden bars move nothing',
      full,
      1080,
      { shown: false, top: 56, bottom: 104 },
      { bottom: 0, top: 0 },
    ],
    ['letterbox bands wider than the bars', wide, 1080, shown(56, 80), { bottom: 0, top: 0 }],
    ['only the part over the picture counts', wide, 1080, shown(56, 104), { bottom: 25, top: 0 }],
    ['unmeasured bars', full, 1080, shown(0, 0), { bottom: 0, top: 0 }],
    ['no picture yet', { ...full, height: 0 }, 1080, shown(56, 104), { bottom: 0, top: 0 }],
    ['a nonsense resolution', full, Number.NaN, shown(56, 104), { bottom: 0, top: 0 }],
    [
      'a bar taller than the picture lifts by the picture at most',
      full,
      720,
      shown(0, 900),
      { bottom: 720, top: 0 },
    ],
    // Zoomed in, the picture overflows the surface: the whole bar is over it, at its larger scale.
    [
      'a zoomed picture past the surface',
      { left: -640, top: -360, width: 2560, height: 1440 },
      1080,
      shown(56, 104),
      { bottom: 78, top: 42 },
    ],
  ])('%s', (_name, picture, playResY, bars, want) => {
    expect(styledLift({ picture, surfaceHeight: 720, playResY, bars })).toEqual(want);
  });
});

const ASS = (styles: string, events: string, info = 'PlayResY: 720') => `[Script Info]
ScriptType: v4.00+
${info}

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
${styles}

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
${events}
`;

const style = (name: string, align: number, marginV: number) =>
  `Style: ${name},Sans,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,${align},10,10,${marginV},1`;
const dialogue = (styleName: string, marginV: string, text: string, effect = '') =>
  `Dialogue: 0,0:00:00.00,0:00:05.00,${styleName},,0000,0000,${marginV},${effect},${text}`;

/** The MarginV field of each Dialogue line of a lifted script. */
const margins = (script: string) =>
  script
    .split('\n')
    .filter((l) => l.startsWith('Dialogue:'))
    .map((l) => l.split(',')[7]);

const withoutMargins = (script: string) =>
  script
    .split('\n')
    .map((l) => (l.startsWith('Dialogue:') ? l.replace(/^((?:[^,]*,){7})[^,]*/, '$1M') : l))
    .join('\n');

describe('which styled lines move', () => {
  const styles = [
    style('Default', 2, 30),
    style('Top', 8, 20),
    style('Mid', 5, 0),
    style('*Star', 1, 15),
  ].join('\n');
  const lift = { bottom: 100, top: 40 };
  it.each([
    ['a bottom style rises from its own margin', dialogue('Default', '0000', 'Hello'), '130'],
    ['the event’s own margin counts first', dialogue('Default', '0050', 'Hello'), '150'],
    ['a top style comes down', dialogue('Top', '0000', 'Hello'), '60'],
    ['a middle style stays', dialogue('Mid', '0000', 'Hello'), '0000'],
    [
      '\\an8 on a bottom style takes the top lift',
      dialogue('Default', '0000', '{\\an8}Hello'),
      '70',
    ],
    ['\\an5 stays', dialogue('Default', '0000', '{\\an5}Hello'), '0000'],
    ['the first alignment tag wins', dialogue('Default', '0000', '{\\an2}Hi{\\an8}there'), '130'],
    ['an alignment out of range keeps the style’s', dialogue('Top', '0000', '{\\an0}Hi'), '60'],
    ['legacy \\a6 is top', dialogue('Default', '0000', '{\\a6}Hello'), '70'],
    ['legacy \\a10 is middle', dialogue('Default', '0000', '{\\a10}Hello'), '0000'],
    ['\\alpha is no alignment', dialogue('Top', '0000', '{\\alpha&H80&}Hello'), '60'],
    ['a \\pos sign stays', dialogue('Default', '0000', '{\\pos(640,60)}SIGN'), '0000'],
    [
      'a \\move stays, also after text',
      dialogue('Default', '0000', 'Hi {\\move(1,2,3,4)}'),
      '0000',
    ],
    [
      'a scrolling effect stays',
      dialogue('Default', '0000', 'Hello', 'Scroll up;10;100;5'),
      '0000',
    ],
    ['a star in the style name is dropped', dialogue('Star', '0000', 'Hello'), '115'],
    ['an unknown style falls back to Default', dialogue('Nope', '0000', 'Hello'), '130'],
    ['commas in the text are kept', dialogue('Default', '0000', 'One, two, three'), '130'],
  ])('%s', (_name, event, want) => {
    const script = ASS(styles, event);
    const lifted = liftScript(readLiftable(script), lift);
    expect(margins(lifted)).toEqual([want]);
    // Only the margin changes.
    expect(withoutMargins(lifted)).toBe(withoutMargins(script));
  });

  it('gives the source itself back while nothing moves', () => {
    const script = ASS(styles, dialogue('Default', '0000', 'Hello'));
    expect(liftScript(readLiftable(script), { bottom: 0, top: 0 })).toBe(script);
  });

  it.each([
    ['given', 'PlayResX: 1920\nPlayResY: 1080', 1080],
    ['missing both', '', 288],
    ['only the width', 'PlayResX: 640', 480],
    ['only 1280 wide', 'PlayResX: 1280', 1024],
  ])('reads the vertical resolution: %s', (_name, info, want) => {
    expect(readLiftable(ASS(styles, '', info)).playResY).toBe(want);
  });

  it('reads an SSA script with legacy alignments and its own formats', () => {
    const ssa = `[Script Info]
ScriptType: v4.00

[V4 Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding
Style: Default,Arial,20,16777215,65535,65535,-2147483640,-1,0,1,3,0,2,30,30,12,0,0
Style: Up,Arial,20,16777215,65535,65535,-2147483640,-1,0,1,3,0,6,30,30,8,0,0

[Events]
Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Down here
Dialogue: Marked=0,0:00:01.00,0:00:02.00,Up,,0000,0000,0000,,Up there
Comment: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Not shown
`;
    const lifted = liftScript(readLiftable(ssa), { bottom: 10, top: 5 });
    expect(margins(lifted)).toEqual(['22', '13']);
    expect(lifted).toContain(
      'Comment: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Not shown',
    );
  });
});
