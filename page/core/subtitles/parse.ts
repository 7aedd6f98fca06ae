import type { Cue } from './types';

// Both parsers skip whatever they cannot read and keep the rest: a subtitle
// file with a few damaged cues should still play.

const TIMING_ARROW = '-->';

const COLON = 58;
const DOT = 46;
const COMMA = 44;
const OPEN_BRACKET = 91;

const isDigit = (s: string, i: number) => {
  const c = s.charCodeAt(i);
  return c >= 48 && c <= 57;
};
const digit = (s: string, i: number) => s.charCodeAt(i) - 48;

/**
 * Minutes, ":", two digits of seconds, "." or ",", one to three digits of
 * fraction, starting exactly at `p` and ending before `end`; -1 when absent.
 */
function minutesAt(s: string, p: number, end: number): number {
  if (p >= end || !isDigit(s, p)) return -1;
  let minutes = digit(s, p++);
  if (p < end && isDigit(s, p)) minutes = minutes * 10 + digit(s, p++);
  if (p + 4 >= end || s.charCodeAt(p++) !== COLON) return -1;
  if (!isDigit(s, p) || !isDigit(s, p + 1)) return -1;
  const seconds = digit(s, p) * 10 + digit(s, p + 1);
  p += 2;
  const sep = s.charCodeAt(p++);
  if ((sep !== DOT && sep !== COMMA) || !isDigit(s, p)) return -1;
  // "5" means 500 ms, "05" 50 ms: the fraction is padded on the right.
  let ms = digit(s, p++) * 100;
  if (p < end && isDigit(s, p)) {
    ms += digit(s, p++) * 10;
    if (p < end && isDigit(s, p)) ms += digit(s, p);
  }
  return minutes * 60 + seconds + ms / 1000;
}

/**
 * The first SubRip/WebVTT time in `s` between `from` and `end`, or NaN:
 * optionally one or two digits of hours and ":", one or two of minutes, ":",
 * exactly two of seconds, "." or ",", one to three of fraction. Anything around
 * it (WebVTT cue settings after the end time) is ignored. Scanned by hand
 * rather than with a pattern because it runs twice for every cue of a file;
 * it finds what the first match of
 * /(?:(\d{1,2}):)?(\d{1,2}):(\d{2})[.,](\d{1,3})/ would.
 */
export function parseSrtTime(s: string, from = 0, end = s.length): number {
  for (let p = from; p < end; p++) {
    if (!isDigit(s, p)) continue;
    let q = p + 1;
    let hours = digit(s, p);
    if (q < end && isDigit(s, q)) hours = hours * 10 + digit(s, q++);
    if (q < end && s.charCodeAt(q) === COLON) {
      const rest = minutesAt(s, q + 1, end);
      if (rest >= 0) return hours * 3600 + rest;
    }
    const rest = minutesAt(s, p, end);
    if (rest >= 0) return rest;
  }
  return NaN;
}

/**
 * The first ASS/SSA time in `s` between `from` and `end`, or NaN: hours, ":",
 * two digits of minutes, ":", two of seconds, "." or ":", one to three digits
 * whose first two count hundredths (5 is 0.5 s, 05 is 0.05 s, 123 is 0.12 s).
 * Finds what the first match of /(\d+):(\d{2}):(\d{2})[.:](\d{1,3})/ would.
 */
export function parseAssTime(s: string, from = 0, end = s.length): number {
  let p = from;
  while (p < end) {
    if (!isDigit(s, p)) {
      p++;
      continue;
    }
    // A later start inside the same run of digits ends at the same place and
    // fails the same way, so each run is tried once.
    let hours = 0;
    while (p < end && isDigit(s, p)) hours = hours * 10 + digit(s, p++);
    if (p + 7 >= end || s.charCodeAt(p) !== COLON) continue;
    if (!isDigit(s, p + 1) || !isDigit(s, p + 2) || s.charCodeAt(p + 3) !== COLON) continue;
    if (!isDigit(s, p + 4) || !isDigit(s, p + 5)) continue;
    const sep = s.charCodeAt(p + 6);
    if ((sep !== DOT && sep !== COLON) || !isDigit(s, p + 7)) continue;
    const minutes = digit(s, p + 1) * 10 + digit(s, p + 2);
    const seconds = digit(s, p + 4) * 10 + digit(s, p + 5);
    let hundredths = digit(s, p + 7) * 10;
    if (p + 8 < end && isDigit(s, p + 8)) hundredths += digit(s, p + 8);
    return hours * 3600 + minutes * 60 + seconds + hundredths / 100;
  }
  return NaN;
}

/** Start and end of a timing line, or null when it is not one. */
function readTiming(line: string): [number, number] | null {
  return readTimingIn(line, 0, line.length);
}

/** Like readTiming, for the line of `s` between `from` and `to`. */
function readTimingIn(s: string, from: number, to: number): [number, number] | null {
  const arrow = s.indexOf(TIMING_ARROW, from);
  if (arrow < 0 || arrow >= to) return null;
  const start = parseSrtTime(s, from, arrow);
  if (Number.isNaN(start)) return null;
  const afterArrow = arrow + TIMING_ARROW.length;
  const second = s.indexOf(TIMING_ARROW, afterArrow);
  const end = parseSrtTime(s, afterArrow, second < 0 || second > to ? to : second);
  return Number.isNaN(end) ? null : [start, end];
}

const CUE_NUMBER = /^\s*\d+\s*$/;

// Deleting every carriage return from a whole file first would copy it and
// make splitting it much slower, so blocks are split on the raw text (a
// separator is a line feed, then line feeds and carriage returns, then a line
// feed: the runs of two or more line feeds once the returns are gone) and
// carriage returns are removed only from what is kept.
const BLOCK_SEPARATOR = /\n[\r\n]*\n/;

/** Whether every carriage return in `s` ends a line (or `s`), as in CRLF files. */
function returnsEndLines(s: string): boolean {
  for (let i = s.indexOf('\r'); i >= 0; i = s.indexOf('\r', i + 1)) {
    if (i + 1 < s.length && s.charCodeAt(i + 1) !== 10 && s.charCodeAt(i + 1) !== 13) return false;
  }
  return true;
}

const withoutReturns = (s: string) => (s.includes('\r') ? s.replace(/\r/g, '') : s);

/** SubRip and WebVTT text (carriage returns allowed) to cues in file order. */
export function parseSrtVtt(text: string): Cue[] {
  const cues: Cue[] = [];
  for (let block of text.split(BLOCK_SEPARATOR)) {
    // A stray return inside a line could split an arrow or a time; such
    // blocks are cleaned whole. Returns that only end lines change nothing
    // below but the cue text.
    if (!returnsEndLines(block)) block = block.replace(/\r/g, '');
    const arrow = block.indexOf(TIMING_ARROW);
    if (arrow < 0) continue; // header, NOTE, STYLE, a stray cue number
    const lineEnd = block.indexOf('\n', arrow);
    if (lineEnd >= 0 && block.includes(TIMING_ARROW, lineEnd)) {
      parseCrowdedBlock(withoutReturns(block), cues);
      continue;
    }
    // The usual block: optional number or identifier, the timing line, the text.
    const timing = readTimingIn(
      block,
      block.lastIndexOf('\n', arrow) + 1,
      lineEnd < 0 ? block.length : lineEnd,
    );
    if (!timing) continue;
    const body = lineEnd < 0 ? '' : withoutReturns(block.slice(lineEnd + 1)).trim();
    if (body) cues.push({ start: timing[0], end: timing[1], text: body });
  }
  return cues;
}

/**
 * A block with more than one arrow: either an arrow inside the text, or cues
 * that are not separated by a blank line. A later line that reads as a timing
 * line starts a new cue (and a number just above it is that cue's number)
 * rather than being shown as text.
 */
function parseCrowdedBlock(block: string, cues: Cue[]): void {
  const lines = block.split('\n');
  let timing: [number, number] | null = null;
  let textFrom = 0;
  let seenArrow = false;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (!line.includes(TIMING_ARROW)) continue;
    const next = readTiming(line);
    if (!seenArrow) {
      seenArrow = true;
      if (!next) return; // the block's timing line is unreadable: skip the block
    } else if (!next) {
      continue; // an arrow inside the cue text
    }
    if (timing) {
      let textTo = i;
      if (textTo - 1 >= textFrom && CUE_NUMBER.test(lines[textTo - 1])) textTo--;
      pushCue(cues, timing, lines.slice(textFrom, textTo).join('\n'));
    }
    timing = next;
    textFrom = i + 1;
  }
  if (timing) pushCue(cues, timing, lines.slice(textFrom).join('\n'));
}

function pushCue(cues: Cue[], [start, end]: [number, number], text: string): void {
  const body = text.trim();
  if (body) cues.push({ start, end, text: body });
}

// Positions of Start, End and Text in the standard event format, used when a
// file has no format line or its format line lacks one of them.
const ASS_DEFAULT_START = 1;
const ASS_DEFAULT_END = 2;
const ASS_DEFAULT_TEXT = 9;

/** ASS/SSA text to cues in file order; override blocks removed, \N and \h resolved. */
export function parseAss(text: string): Cue[] {
  const cues: Cue[] = [];
  let inEvents = false;
  let startAt = ASS_DEFAULT_START;
  let endAt = ASS_DEFAULT_END;
  let textAt = ASS_DEFAULT_TEXT;
  for (const raw of text.split('\n')) {
    // Carriage returns go line by line: cheaper than copying the whole text.
    const line = (raw.includes('\r') ? raw.replaceAll('\r', '') : raw).trim();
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
  if (body.includes('{')) body = body.replace(/\{[^}]*\}/g, '');
  if (body.includes('\\')) body = body.replace(/\\[Nn]/g, '\n').replace(/\\h/g, ' ');
  body = body.trim();
  if (!body || Number.isNaN(start) || Number.isNaN(end)) return null;
  return { start, end, text: body };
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
  const kind = ext.toLowerCase();
  const cues = kind === 'ass' || kind === 'ssa' ? parseAss(body) : parseSrtVtt(body);
  return sortByStart(cues);
}

/** Stable sort by start; most files are already in order, which costs one pass. */
export function sortByStart(cues: Cue[]): Cue[] {
  for (let i = 1; i < cues.length; i++) {
    if (cues[i].start < cues[i - 1].start) return cues.sort((a, b) => a.start - b.start);
  }
  return cues;
}
