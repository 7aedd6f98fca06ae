// How styled lines step aside for the bars. A renderer draws a script as it stands, so the
// lines move by a rewritten script: the vertical margin of every event that stands on the
// bottom or top edge grows by what the bar covers of the picture there. Signs placed by the
// script (\pos, \move, scrolling effects) and lines in the middle stay where they are: they
// belong to the picture. Pure text and arithmetic, shared by the view and its tests.
import type { BarCover } from '../subtitlePlacement';
import type { Rect } from './picture';

/** How far the edge lines move, in the script's own vertical units (PlayResY). */
export interface Lift {
  /** Added to the margin of bottom-aligned lines: they rise. */
  bottom: number;
  /** Added to the margin of top-aligned lines: they come down. */
  top: number;
}

export const NO_LIFT: Lift = { bottom: 0, top: 0 };

export interface LiftInput {
  /** The picture as it is seen inside the surface, in CSS pixels. */
  picture: Rect;
  /** The surface's height in CSS pixels: the bars stand on its edges. */
  surfaceHeight: number;
  /** The script's vertical resolution. */
  playResY: number;
  bars: BarCover;
}

/**
 * How far the edge lines move for the bars: only the part of a bar that overlaps the
 * picture counts (a letterboxed picture may already stand clear of them), turned into
 * script units and rounded up, so a line never stops a fraction of a unit short.
 */
export function styledLift({ picture, surfaceHeight, playResY, bars }: LiftInput): Lift {
  const h = picture.height;
  if (!bars.shown || !(h > 0) || !(playResY > 0) || !Number.isFinite(surfaceHeight)) {
    return NO_LIFT;
  }
  const units = (px: number) => (px > 0 ? Math.ceil((px * playResY) / h - 1e-9) : 0);
  // The height of a bar's band that the picture's rows share with it.
  const covered = (from: number, to: number) =>
    Math.max(0, Math.min(to, picture.top + h) - Math.max(from, picture.top));
  return {
    bottom: bars.bottom > 0 ? units(covered(surfaceHeight - bars.bottom, surfaceHeight)) : 0,
    top: bars.top > 0 ? units(covered(0, bars.top)) : 0,
  };
}

/** Which edge an event stands on, for the lift. */
type Edge = 'bottom' | 'top' | 'fixed';

interface EdgeEvent {
  /** Index of the event's line in `lines`. */
  line: number;
  /** The line up to its MarginV field, and from the comma after it. */
  head: string;
  tail: string;
  /** The margin the renderer uses without a lift: the event's own, else its style's. */
  margin: number;
  edge: 'bottom' | 'top';
}

/** A script read once for lifting: its lines and the events that stand on an edge. */
export interface LiftableScript {
  source: string;
  lines: string[];
  playResY: number;
  events: EdgeEvent[];
}

const ASS_STYLE_FORMAT =
  'Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding';
const SSA_STYLE_FORMAT =
  'Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding';
const EVENT_FORMAT = 'Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text';

const formatOf = (line: string) => line.split(',').map((f) => f.trim().toLowerCase());

/** The numpad alignment's edge (1–3 bottom, 4–6 middle, 7–9 top). */
function numpadEdge(n: number): Edge | null {
  if (n >= 1 && n <= 3) return 'bottom';
  if (n >= 7 && n <= 9) return 'top';
  return n >= 4 && n <= 6 ? 'fixed' : null;
}

/** The legacy alignment's edge (1–3 bottom, 5–7 top, 9–11 middle; 4 and 8 read as 5). */
function legacyEdge(n: number): Edge | null {
  if (n >= 1 && n <= 3) return 'bottom';
  if ((n >= 5 && n <= 7) || n === 4 || n === 8) return 'top';
  return n >= 9 && n <= 11 ? 'fixed' : null;
}

interface StyleFacts {
  edge: Edge;
  margin: number;
}

// The renderer's own style for a script that names none: bottom centre, 20 units up.
const BUILT_IN: StyleFacts = { edge: 'bottom', margin: 20 };

const toInt = (s: string | undefined) => {
  const n = parseInt(s ?? '', 10);
  return Number.isFinite(n) ? n : 0;
};

/**
 * The edge an event's text puts it on, or 'fixed' when it places itself. The first
 * alignment tag counts, as the renderer reads it; a value out of range leaves the style's.
 */
function textEdge(text: string, styleEdge: Edge): Edge {
  let edge: Edge | null = null;
  for (const block of text.matchAll(/\{([^}]*)\}/g)) {
    const tags = block[1];
    if (/\\(pos|move)\s*\(/i.test(tags)) return 'fixed';
    if (edge !== null) continue;
    const a = /\\a(n?)(\d+)/.exec(tags);
    if (a) edge = (a[1] ? numpadEdge(+a[2]) : legacyEdge(+a[2])) ?? styleEdge;
  }
  return edge ?? styleEdge;
}

/** Reads what the lift needs from an ASS or SSA script; nothing of it is changed. */
export function readLiftable(source: string): LiftableScript {
  const lines = source.split(/\r?\n/);
  let section = '';
  let numpad = false;
  let resX = 0;
  let resY = 0;
  let styleFormat: string[] | null = null;
  let eventFormat: string[] | null = null;
  const styles = new Map<string, StyleFacts>();
  let firstStyle: StyleFacts | null = null;
  const dialogues: number[] = [];

  lines.forEach((raw, i) => {
    const line = raw.trim();
    const header = /^\[(.+)\]$/.exec(line);
    if (header) {
      section = header[1].trim().toLowerCase();
      if (section.includes('styles') && section.includes('+')) numpad = true;
      return;
    }
    const colon = line.indexOf(':');
    if (colon < 0) return;
    const key = line.slice(0, colon).trim().toLowerCase();
    const value = line.slice(colon + 1).trim();
    if (section === 'script info') {
      if (key === 'playresx') resX = toInt(value);
      else if (key === 'playresy') resY = toInt(value);
      else if (key === 'scripttype' && value.includes('+')) numpad = true;
    } else if (section.includes('styles')) {
      if (key === 'format') styleFormat = formatOf(value);
      else if (key === 'style') {
        const format = styleFormat ?? formatOf(numpad ? ASS_STYLE_FORMAT : SSA_STYLE_FORMAT);
        const fields = value.split(',');
        const get = (name: string) => fields[format.indexOf(name)]?.trim();
        const align = toInt(get('alignment'));
        const facts: StyleFacts = {
          edge: (numpad ? numpadEdge(align) : legacyEdge(align)) ?? 'bottom',
          margin: toInt(get('marginv')),
        };
        const name = (get('name') ?? '').replace(/^\*+/, '');
        if (!styles.has(name)) styles.set(name, facts);
        firstStyle ??= facts;
      }
    } else if (section === 'events') {
      if (key === 'format') eventFormat = formatOf(value);
      else if (key === 'dialogue') dialogues.push(i);
    }
  });

  // The renderer's defaults for a script that gives one resolution or none.
  if (!resX && !resY) resY = 288;
  else if (!resY) resY = resX === 1280 ? 1024 : Math.floor((resX * 3) / 4);

  const format = eventFormat ?? formatOf(EVENT_FORMAT);
  const marginAt = format.indexOf('marginv');
  const styleAt = format.indexOf('style');
  const effectAt = format.indexOf('effect');
  const textAt = format.indexOf('text');
  const events: EdgeEvent[] = [];
  if (marginAt >= 0 && textAt === format.length - 1) {
    const fallback = styles.get('Default') ?? firstStyle ?? BUILT_IN;
    for (const i of dialogues) {
      const raw = lines[i];
      // Fields are comma-separated up to the text, which may hold commas of its own.
      const starts = [raw.indexOf(':') + 1];
      for (let f = 1; f < format.length; f++) {
        const comma = raw.indexOf(',', starts[f - 1]);
        if (comma < 0) break;
        starts.push(comma + 1);
      }
      if (starts.length < format.length) continue;
      const field = (f: number) =>
        raw.slice(starts[f], f + 1 < starts.length ? starts[f + 1] - 1 : undefined);
      const effect = effectAt >= 0 ? field(effectAt).trim().toLowerCase() : '';
      if (effect.startsWith('banner') || effect.startsWith('scroll')) continue;
      const name = styleAt >= 0 ? field(styleAt).trim().replace(/^\*+/, '') : '';
      const style = styles.get(name) ?? fallback;
      const edge = textEdge(field(textAt), style.edge);
      if (edge === 'fixed') continue;
      const own = toInt(field(marginAt));
      events.push({
        line: i,
        head: raw.slice(0, starts[marginAt]),
        tail: raw.slice(starts[marginAt + 1] - 1),
        margin: own !== 0 ? own : style.margin,
        edge,
      });
    }
  }
  return { source, lines, playResY: resY, events };
}

/** The script with its edge lines moved by `lift`; the source itself while nothing moves. */
export function liftScript(script: LiftableScript, lift: Lift): string {
  if ((lift.bottom === 0 && lift.top === 0) || script.events.length === 0) return script.source;
  const lines = script.lines.slice();
  for (const e of script.events) {
    const by = e.edge === 'bottom' ? lift.bottom : lift.top;
    if (by !== 0) lines[e.line] = `${e.head}${e.margin + by}${e.tail}`;
  }
  return lines.join('\n');
}
