/** A stretch of cue text drawn with one set of flags. */
export interface StyledRun {
  text: string;
  i: boolean;
  b: boolean;
  u: boolean;
}

// An HTML-like tag ("<", optional "/", a name of letters, anything up to ">")
// or an ASS override block.
const TAG = /<(\/?)([a-z]+)[^>]*>|\{[^}]*\}/gi;

/**
 * Cue text to lines of styled runs. Only i, b and u change anything; colours,
 * WebVTT voice and class tags and override blocks are dropped. Every line
 * starts plain, so an unclosed tag never leaks into the next line.
 */
export function splitStyle(text: string): StyledRun[][] {
  return text.split('\n').map(splitLine);
}

function splitLine(line: string): StyledRun[] {
  const runs: StyledRun[] = [];
  let i = false;
  let b = false;
  let u = false;
  let from = 0;
  const add = (piece: string) => {
    if (!piece) return;
    const prev = runs[runs.length - 1];
    if (prev && prev.i === i && prev.b === b && prev.u === u) prev.text += piece;
    else runs.push({ text: piece, i, b, u });
  };
  for (const m of line.matchAll(TAG)) {
    add(line.slice(from, m.index));
    from = m.index + m[0].length;
    const name = m[2]?.toLowerCase();
    const on = m[1] !== '/';
    if (name === 'i') i = on;
    else if (name === 'b') b = on;
    else if (name === 'u') u = on;
  }
  add(line.slice(from));
  return runs;
}
