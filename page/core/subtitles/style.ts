import { withoutControls } from './text';

/** A stretch of cue text drawn with one set of flags. */
export interface StyledRun {
  text: string;
  i: boolean;
  b: boolean;
  u: boolean;
}

const GT = 62;
const SLASH = 47;
const COLON = 58;
const DOT = 46;

const isLetter = (c: number) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
const isDigit = (c: number) => c >= 48 && c <= 57;

/**
 * Cue text to lines of styled runs. Only i, b and u change anything, and
 * they hold across the lines of the cue until closed; colours, WebVTT voice,
 * class, language and ruby tags, the timestamps of captions that are shown
 * word by word, and override blocks are dropped with their text kept.
 * Character references (&amp; and the like) are decoded in the text, and
 * control characters left out (blank ones drawn as a space): cues of the
 * video's own tracks come here as the engine read them.
 */
export function splitStyle(text: string): StyledRun[][] {
  const flags: Flags = { i: false, b: false, u: false };
  return text.split('\n').map((line) => splitLine(line, flags));
}

interface Flags {
  i: boolean;
  b: boolean;
  u: boolean;
}

/**
 * One line; tags are an HTML-like tag ("<", an optional "/", a name of ASCII
 * letters, anything up to the next ">"), a timestamp tag ("<", digits, colons
 * and dots with at least one colon, ">") or a brace block ("{" up to the next
 * "}"). The next ">" and "}" are looked up once and remembered while they lie
 * ahead, so a long line of unclosed "<a" or "{" costs one pass, not one pass
 * per bracket.
 */
function splitLine(line: string, flags: Flags): StyledRun[] {
  const runs: StyledRun[] = [];
  const add = (from: number, to: number) => {
    if (from >= to) return;
    let piece = line.slice(from, to);
    if (piece.includes('&')) piece = decodeReferences(piece);
    piece = withoutControls(piece);
    if (!piece) return;
    const prev = runs[runs.length - 1];
    if (prev && prev.i === flags.i && prev.b === flags.b && prev.u === flags.u) prev.text += piece;
    else runs.push({ text: piece, i: flags.i, b: flags.b, u: flags.u });
  };
  const n = line.length;
  // Cached positions of the next "<", "{", ">" and "}" (-2: not looked up
  // yet, -1: none left). Without a ">" ahead no "<" can open a tag, and
  // without a "}" no "{" a block, so those searches stop for good.
  let lt = -2;
  let brace = -2;
  let gt = -2;
  let closeBrace = -2;
  let from = 0;
  let p = 0;
  for (;;) {
    if (lt !== -1 && lt < p) lt = line.indexOf('<', p);
    if (brace !== -1 && brace < p) brace = line.indexOf('{', p);
    if (lt < 0 && brace < 0) break;
    p = lt < 0 ? brace : brace < 0 ? lt : Math.min(lt, brace);
    if (p === brace) {
      if (closeBrace !== -1 && closeBrace < p) closeBrace = line.indexOf('}', p);
      if (closeBrace < 0) {
        brace = -1;
        continue;
      }
      add(from, p);
      from = p = closeBrace + 1;
      continue;
    }
    if (gt !== -1 && gt < p) gt = line.indexOf('>', p);
    if (gt < 0) {
      lt = -1;
      continue;
    }
    let q = p + 1;
    const closing = q < n && line.charCodeAt(q) === SLASH;
    if (closing) q++;
    let nameEnd = q;
    while (nameEnd < n && isLetter(line.charCodeAt(nameEnd))) nameEnd++;
    if (nameEnd > q) {
      add(from, p);
      const name = line.slice(q, nameEnd).toLowerCase();
      if (name === 'i') flags.i = !closing;
      else if (name === 'b') flags.b = !closing;
      else if (name === 'u') flags.u = !closing;
      from = p = gt + 1;
      continue;
    }
    const end = closing ? -1 : timestampEnd(line, q);
    if (end >= 0) {
      add(from, p);
      from = p = end + 1;
      continue;
    }
    p++;
  }
  add(from, n);
  return runs;
}

/**
 * Where the ">" of a timestamp tag whose digits start at `q` is, or -1. The
 * scan stops at the first character that cannot be part of one, so it never
 * runs past the next "<".
 */
function timestampEnd(line: string, q: number): number {
  let colon = false;
  let p = q;
  for (; p < line.length; p++) {
    const c = line.charCodeAt(p);
    if (c === COLON) colon = true;
    else if (!isDigit(c) && c !== DOT) break;
  }
  return p > q && colon && isDigit(line.charCodeAt(q)) && line.charCodeAt(p) === GT ? p : -1;
}

const NAMED = new Map([
  ['amp', '&'],
  ['lt', '<'],
  ['gt', '>'],
  ['quot', '"'],
  ['apos', "'"],
  ['nbsp', '\u00a0'],
  ['lrm', '\u200e'],
  ['rlm', '\u200f'],
]);

const REFERENCE = /&(?:#[xX]([0-9a-fA-F]{1,8})|#([0-9]{1,8})|([a-zA-Z]{2,6}));/g;

// Characters 80-9F of windows-1252, U+FFFD where it has none.
const WINDOWS_1252_HIGH =
  '\u20ac\ufffd\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\ufffd\u017d\ufffd' +
  '\ufffd\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\ufffd\u017e\u0178';

/**
 * Text with its character references decoded: the named ones subtitle files
 * use, and decimal and hexadecimal ones. Unknown names stay as written; a
 * number that names no character becomes U+FFFD. Numbers 128 to 159 name the
 * windows-1252 characters their writers meant (&#150; is an en dash, &#146;
 * an apostrophe), as in a web page; they are control codes in Unicode. A line
 * feed written as a reference is a space: cue lines are split before.
 */
export function decodeReferences(text: string): string {
  return text.replace(REFERENCE, (whole, hex?: string, dec?: string, name?: string) => {
    if (name !== undefined) return NAMED.get(name) ?? whole;
    const cp = hex !== undefined ? parseInt(hex, 16) : Number(dec);
    if (cp === 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return '\ufffd';
    if (cp >= 0x80 && cp <= 0x9f) return WINDOWS_1252_HIGH[cp - 0x80];
    if (cp === 10) return ' ';
    return String.fromCodePoint(cp);
  });
}
