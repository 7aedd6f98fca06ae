import { hasControls, withoutControls } from './text';
import { isAssFormat } from './tracks';
import type { Cue } from './types';

// Both parsers skip whatever they cannot read and keep the rest: a subtitle
// file with a few damaged cues should still play. Real files are written by
// many tools, few of them careful, so the readers accept the slips those
// tools are known to make wherever the meaning stays plain.

const COLON = 58;
const DOT = 46;
const COMMA = 44;
const SPACE = 32;
const TAB = 9;
const HYPHEN = 45;
const LF = 10;
const CR = 13;
const OPEN_BRACKET = 91;
const BACKSLASH = 92;
const LOWER_P = 112;

const isDigit = (s: string, i: number) => {
  const c = s.charCodeAt(i);
  return c >= 48 && c <= 57;
};
const digit = (s: string, i: number) => s.charCodeAt(i) - 48;

function skipBlanks(s: string, p: number, end: number): number {
  while (p < end) {
    const c = s.charCodeAt(p);
    if (c !== SPACE && c !== TAB) break;
    p++;
  }
  return p;
}

// The number read by the last successful leadingField, kept outside to spare
// an allocation per call: the time scanners run twice for every cue.
let field = 0;

/**
 * One or two digits at `p`, then ":" with blanks allowed around it. Returns
 * the position after the blanks that follow the colon (the digits' value in
 * `field`), or -1.
 */
function leadingField(s: string, p: number, end: number): number {
  if (p >= end || !isDigit(s, p)) return -1;
  let value = digit(s, p++);
  if (p < end && isDigit(s, p)) value = value * 10 + digit(s, p++);
  p = skipBlanks(s, p, end);
  if (p >= end || s.charCodeAt(p) !== COLON) return -1;
  field = value;
  return skipBlanks(s, p + 1, end);
}

/** Exactly two digits at `p`, or -1. */
function twoDigits(s: string, p: number, end: number): number {
  return p + 1 < end && isDigit(s, p) && isDigit(s, p + 1)
    ? digit(s, p) * 10 + digit(s, p + 1)
    : -1;
}

/**
 * Blanks, a separator ("." or ",", and ":" when `colon`), blanks, one to three
 * digits of fraction, starting at `p`: the fraction in milliseconds, or -1.
 */
function fractionAt(s: string, p: number, end: number, colon: boolean): number {
  p = skipBlanks(s, p, end);
  if (p >= end) return -1;
  const sep = s.charCodeAt(p);
  if (sep !== DOT && sep !== COMMA && !(colon && sep === COLON)) return -1;
  p = skipBlanks(s, p + 1, end);
  if (p >= end || !isDigit(s, p)) return -1;
  // "5" means 500 ms, "05" 50 ms: the fraction is padded on the right.
  let ms = digit(s, p++) * 100;
  if (p < end && isDigit(s, p)) {
    ms += digit(s, p++) * 10;
    if (p < end && isDigit(s, p)) ms += digit(s, p);
  }
  return ms;
}

/**
 * The first SubRip/WebVTT time in `s` between `from` and `end`, or NaN.
 * Either hours, minutes and two digits of seconds, with a fraction after ".",
 * "," or ":" or with none at all (then not followed by another digit); or
 * minutes, two digits of seconds and a fraction after "." or ",". Hours and
 * minutes have one or two digits, the fraction one to three, and blanks may
 * stand around every separator: 00:01:39, 00: 00: 12,083 and 00:00:04:609
 * are all written by tools in use. Anything around the time (WebVTT cue
 * settings after the end time) is ignored. Scanned by hand rather than with a
 * pattern because it runs twice for every cue of a file; it finds what the
 * first match of this pattern (with [ \t]* for each blank) would:
 * /(\d{1,2}) *: *(\d{1,2}) *: *(\d{2})(?: *[.,:] *(\d{1,3})|(?!\d))|(\d{1,2}) *: *(\d{2}) *[.,] *(\d{1,3})/
 */
export function parseSrtTime(s: string, from = 0, end = s.length): number {
  for (let p = from; p < end; p++) {
    const q = leadingField(s, p, end);
    if (q < 0) continue;
    const first = field;
    const r = leadingField(s, q, end);
    if (r >= 0) {
      const minutes = field;
      const seconds = twoDigits(s, r, end);
      if (seconds >= 0) {
        const whole = first * 3600 + minutes * 60 + seconds;
        const ms = fractionAt(s, r + 2, end, true);
        if (ms >= 0) return whole + ms / 1000;
        if (r + 2 >= end || !isDigit(s, r + 2)) return whole;
      }
    }
    const seconds = twoDigits(s, q, end);
    if (seconds >= 0) {
      const ms = fractionAt(s, q + 2, end, false);
      if (ms >= 0) return first * 60 + seconds + ms / 1000;
    }
  }
  return NaN;
}

/**
 * One or two digits at `p` ending before a non-digit; their value in `field`,
 * and the position after them returned (or -1).
 */
function shortField(s: string, p: number, end: number): number {
  if (p >= end || !isDigit(s, p)) return -1;
  let value = digit(s, p++);
  if (p < end && isDigit(s, p)) value = value * 10 + digit(s, p++);
  field = value;
  return p;
}

/**
 * The first ASS/SSA time in `s` between `from` and `end`, or NaN: hours, ":",
 * one or two digits of minutes, ":", one or two of seconds, then either "."
 * or ":" and one to three digits whose first two count hundredths (5 is
 * 0.5 s, 05 is 0.05 s, 123 is 0.12 s), or no fraction and no further digit.
 * A "-" just before the hours makes the time negative. Finds what the first
 * match of /(-?)(\d+):(\d{1,2}):(\d{1,2})(?:[.:](\d{1,3})|(?!\d))/ would.
 */
export function parseAssTime(s: string, from = 0, end = s.length): number {
  let p = from;
  while (p < end) {
    if (!isDigit(s, p)) {
      p++;
      continue;
    }
    const negative = p > from && s.charCodeAt(p - 1) === HYPHEN;
    // A later start inside the same run of digits ends at the same place and
    // fails the same way, so each run is tried once.
    let hours = 0;
    while (p < end && isDigit(s, p)) hours = hours * 10 + digit(s, p++);
    if (p >= end || s.charCodeAt(p) !== COLON) continue;
    const afterMinutes = shortField(s, p + 1, end);
    if (afterMinutes < 0 || afterMinutes >= end || s.charCodeAt(afterMinutes) !== COLON) continue;
    const minutes = field;
    // Seconds: two digits, or one when that alone leads to a valid ending.
    for (let width = 2; width >= 1; width--) {
      const at = afterMinutes + 1;
      if (at + width > end || !isDigit(s, at) || (width === 2 && !isDigit(s, at + 1))) continue;
      const seconds = width === 2 ? digit(s, at) * 10 + digit(s, at + 1) : digit(s, at);
      const q = at + width;
      let hundredths = -1;
      if (
        q + 1 < end &&
        (s.charCodeAt(q) === DOT || s.charCodeAt(q) === COLON) &&
        isDigit(s, q + 1)
      ) {
        hundredths = digit(s, q + 1) * 10;
        if (q + 2 < end && isDigit(s, q + 2)) hundredths += digit(s, q + 2);
      } else if (q < end && isDigit(s, q)) {
        continue;
      } else {
        hundredths = 0;
      }
      const value = hours * 3600 + minutes * 60 + seconds + hundredths / 100;
      return negative ? -value : value;
    }
  }
  return NaN;
}

/**
 * The lines of a text. A line feed, a carriage return followed by a line
 * feed, and a lone carriage return (classic Mac files) each end a line; a run
 * of returns before a line feed counts as one break too, as files converted
 * twice to Windows line endings have them.
 */
export function splitLines(text: string): string[] {
  if (!text.includes('\r')) return text.split('\n');
  const lines: string[] = [];
  const n = text.length;
  let from = 0;
  // The next line feed is looked up once and kept while it lies ahead, so a
  // file of returns only is not searched to its end for every line.
  let lf = text.indexOf('\n');
  for (let cr = text.indexOf('\r'); cr >= 0; cr = text.indexOf('\r', from)) {
    // Line feeds before this return end lines of their own.
    while (lf >= 0 && lf < cr) {
      lines.push(text.slice(from, lf));
      from = lf + 1;
      lf = text.indexOf('\n', from);
    }
    let j = cr + 1;
    while (j < n && text.charCodeAt(j) === CR) j++;
    lines.push(text.slice(from, cr));
    if (j < n && text.charCodeAt(j) === LF) {
      j++;
      lf = text.indexOf('\n', j);
    } else {
      for (let k = cr + 1; k < j; k++) lines.push('');
    }
    from = j;
  }
  while (lf >= 0) {
    lines.push(text.slice(from, lf));
    from = lf + 1;
    lf = text.indexOf('\n', from);
  }
  lines.push(text.slice(from));
  return lines;
}

// The length of the arrow findArrow found last.
let arrowLength = 3;

/**
 * Where the timing arrow of `s` begins between `from` and `to`, or -1; its
 * length in `arrowLength`. The arrow is "-->", or "->" as some tools write it.
 */
function findArrow(s: string, from: number, to: number): number {
  const at = s.indexOf('->', from);
  if (at < 0 || at >= to) return -1;
  if (at > from && s.charCodeAt(at - 1) === HYPHEN) {
    arrowLength = 3;
    return at - 1;
  }
  arrowLength = 2;
  return at;
}

/** Start and end of a timing line, or null when it is not one. */
function readTiming(line: string): [number, number] | null {
  const arrow = findArrow(line, 0, line.length);
  if (arrow < 0) return null;
  const start = parseSrtTime(line, 0, arrow);
  if (Number.isNaN(start)) return null;
  const afterArrow = arrow + arrowLength;
  const second = findArrow(line, afterArrow, line.length);
  const end = parseSrtTime(line, afterArrow, second < 0 ? line.length : second);
  return Number.isNaN(end) ? null : [start, end];
}

const CUE_NUMBER = /^\s*\d+\s*$/;
const WEBVTT_HEADER = /^(?:\uFEFF)?WEBVTT(?:[ \t]|$)/;

/** A cue whose text may still grow. */
interface OpenCue {
  start: number;
  end: number;
  lines: string[];
}

/**
 * SubRip and WebVTT text to cues in file order. Cues are blocks separated by
 * blank lines: a timing line, optionally after a cue number or identifier,
 * then the text. In SubRip, whose text sometimes holds blank lines of its
 * own, a block that does not start a cue continues the text of the cue before
 * it; WebVTT forbids blank lines in cue text, and its header, NOTE, STYLE and
 * REGION blocks stand between cues, so there such blocks are skipped.
 */
export function parseSrtVtt(text: string): Cue[] {
  const lines = splitLines(text);
  const continues = !WEBVTT_HEADER.test(lines[0] ?? '');
  const cues: Cue[] = [];
  let open: OpenCue | null = null;
  const n = lines.length;
  let i = 0;
  while (i < n) {
    if (lines[i] === '') {
      i++;
      continue;
    }
    let blockEnd = i + 1;
    while (blockEnd < n && lines[blockEnd] !== '') blockEnd++;
    // The block's timing line: the first that reads as one or that holds the
    // full arrow (an unreadable one then spoils the block). A lone "->" in
    // text is only text.
    let at = -1;
    let timing: [number, number] | null = null;
    for (let k = i; k < blockEnd; k++) {
      const line = lines[k];
      if (!line.includes('->')) continue;
      timing = readTiming(line);
      if (timing || line.includes('-->')) {
        at = k;
        break;
      }
    }
    if (at < 0) {
      // No cue here: text that continues the cue before, a stray cue number
      // left from a cue without text, or (in WebVTT) a header or note.
      if (!continues) {
        finish(open, cues);
        open = null;
      } else if (open && !(blockEnd === i + 1 && CUE_NUMBER.test(lines[i]))) {
        for (let k = i; k < blockEnd; k++) open.lines.push(lines[k]);
      }
      i = blockEnd;
      continue;
    }
    // Lines above the number or identifier of the timing line are text that
    // lost its blank line: it continues the cue before.
    if (continues && open) {
      for (let k = i; k < at - 1; k++) open.lines.push(lines[k]);
    }
    finish(open, cues);
    // The block's last cue stays open: later blocks may continue it.
    open = timing ? readCueLines(lines, at, blockEnd, timing, cues) : null;
    i = blockEnd;
  }
  finish(open, cues);
  return cues;
}

function finish(cue: OpenCue | null, cues: Cue[]): void {
  if (!cue) return;
  let body = cue.lines.join('\n');
  // A line of nothing but control characters has nothing to show either; kept
  // as an empty line, it would be one no SubRip or WebVTT cue can hold (an
  // empty line ends the cue), so the text could not be written out again.
  if (hasControls(body)) {
    body = cue.lines
      .map(withoutControls)
      .filter((line) => line !== '')
      .join('\n');
  }
  body = body.trim();
  if (body) cues.push({ start: cue.start, end: cue.end, text: body });
}

/**
 * The cues of one block from its timing line at `at`; the last one is
 * returned still open. A later line that reads as a timing line starts a new
 * cue (and a number just above it is that cue's number) rather than being
 * shown as text: files where cues are not separated by a blank line have
 * them. Other lines with an arrow are text.
 */
function readCueLines(
  lines: string[],
  at: number,
  blockEnd: number,
  timing: [number, number],
  cues: Cue[],
): OpenCue {
  let cue: OpenCue = { start: timing[0], end: timing[1], lines: [] };
  for (let k = at + 1; k < blockEnd; k++) {
    const line = lines[k];
    const next = line.includes('->') ? readTiming(line) : null;
    if (!next) {
      cue.lines.push(line);
      continue;
    }
    if (cue.lines.length && CUE_NUMBER.test(cue.lines[cue.lines.length - 1])) cue.lines.pop();
    finish(cue, cues);
    cue = { start: next[0], end: next[1], lines: [] };
  }
  return cue;
}

// Positions of Start, End and Text in the standard event format, used when a
// file has no format line or its format line lacks one of them.
const ASS_DEFAULT_START = 1;
const ASS_DEFAULT_END = 2;
const ASS_DEFAULT_TEXT = 9;

/**
 * ASS/SSA text to cues in file order; override blocks and drawings removed,
 * \N and \h resolved.
 */
export function parseAss(text: string): Cue[] {
  const cues: Cue[] = [];
  let inEvents = false;
  let startAt = ASS_DEFAULT_START;
  let endAt = ASS_DEFAULT_END;
  let textAt = ASS_DEFAULT_TEXT;
  for (const raw of splitLines(text)) {
    const line = raw.trim();
    if (line.charCodeAt(0) === OPEN_BRACKET) {
      inEvents = line.slice(0, 8).toLowerCase() === '[events]';
      continue;
    }
    if (!inEvents) continue;
    const head = line.slice(0, 9).toLowerCase();
    if (head.startsWith('format:')) {
      const names = line
        .slice(7)
        .split(',')
        .map((n) => n.trim().toLowerCase());
      const at = (name: string, fallback: number) => {
        const i = names.indexOf(name);
        return i < 0 ? fallback : i;
      };
      startAt = at('start', ASS_DEFAULT_START);
      endAt = at('end', ASS_DEFAULT_END);
      textAt = at('text', ASS_DEFAULT_TEXT);
      continue;
    }
    if (head !== 'dialogue:') continue;
    const cue = readDialogue(line, startAt, endAt, textAt);
    if (cue) cues.push(cue);
  }
  return cues;
}

/**
 * One dialogue line. Fields are found by walking the commas up to the text
 * field; the text is everything after that, commas included.
 */
function readDialogue(line: string, startAt: number, endAt: number, textAt: number): Cue | null {
  let start = NaN;
  let end = NaN;
  let from = 9; // after "dialogue:"
  for (let field = 0; field < textAt; field++) {
    const comma = line.indexOf(',', from);
    if (comma < 0) return null; // too few fields: no text
    if (field === startAt) start = parseAssTime(line, from, comma);
    else if (field === endAt) end = parseAssTime(line, from, comma);
    from = comma + 1;
  }
  let body = line.slice(from);
  // A Format line may put Start or End after Text; those fields are then part
  // of the text as well, the way the text swallows every later comma.
  if (startAt >= textAt) start = parseAssTime(nthField(line, startAt));
  if (endAt >= textAt) end = parseAssTime(nthField(line, endAt));
  if (body.includes('{')) body = withoutOverrides(body);
  if (body.includes('\\')) body = body.replace(/\\[Nn]/g, '\n').replace(/\\h/g, ' ');
  body = withoutControls(body).trim();
  if (!body || Number.isNaN(start) || Number.isNaN(end)) return null;
  // Some tools shift a whole script earlier and leave the first lines below
  // zero; they are shown from the start.
  return { start: Math.max(0, start), end, text: body };
}

/**
 * The text without its override blocks (an opening brace, anything but a
 * closing brace, a closing brace), and without drawings: between a block that
 * sets \p to a non-zero scale and one that sets \p0 the text is vector
 * commands, not words. A brace that is never closed stays text, as does
 * everything after it: no later brace can be closed either, which keeps the
 * scan linear on damaged lines.
 */
function withoutOverrides(body: string): string {
  let out = '';
  let from = 0;
  let drawing = false;
  for (;;) {
    const open = body.indexOf('{', from);
    if (open < 0) break;
    const close = body.indexOf('}', open + 1);
    if (close < 0) break;
    if (!drawing) out += body.slice(from, open);
    const scale = drawingScale(body, open + 1, close);
    if (scale >= 0) drawing = scale > 0;
    from = close + 1;
  }
  return drawing ? out : out + body.slice(from);
}

/** The last \p<digits> between `from` and `to` (\pos and \pbo are other tags), or -1. */
function drawingScale(s: string, from: number, to: number): number {
  let scale = -1;
  for (let i = from; i + 2 < to; i++) {
    if (s.charCodeAt(i) !== BACKSLASH || s.charCodeAt(i + 1) !== LOWER_P || !isDigit(s, i + 2)) {
      continue;
    }
    let value = 0;
    for (i += 2; i < to && isDigit(s, i); i++) value = value * 10 + digit(s, i);
    scale = value;
    i--;
  }
  return scale;
}

function nthField(line: string, n: number): string {
  return line.slice(9).split(',')[n] ?? '';
}

/**
 * Cues of a subtitle file, sorted by start; cues starting together keep their
 * file order. `ext` is the file's extension ("ass" and "ssa" select the ASS
 * parser, anything else the SubRip/WebVTT one).
 */
export function parseSubtitles(text: string, ext: string): Cue[] {
  const body = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const cues = isAssFormat(ext) ? parseAss(body) : parseSrtVtt(body);
  return sortByStart(cues);
}

/** Stable sort by start; most files are already in order, which costs one pass. */
export function sortByStart(cues: Cue[]): Cue[] {
  for (let i = 1; i < cues.length; i++) {
    if (cues[i].start < cues[i - 1].start) return cues.sort((a, b) => a.start - b.start);
  }
  return cues;
}
