// Cue text as the overlay may draw it.

// C0 and C1 control characters and DEL, line feed excepted. Testing with a
// pattern costs next to nothing on the clean text of nearly every cue.
// eslint-disable-next-line no-control-regex -- finding control characters is the point
const CONTROL = /[\0-\t\v-\x1f\x7f-\x9f]/;

const LF = 10;
const SPACE = 32;
const isControl = (c: number) => (c < 0x20 && c !== LF) || (c >= 0x7f && c <= 0x9f);
/** Tab, vertical tab, form feed, return and next line stand for blank space. */
const isBlank = (c: number) => (c >= 9 && c <= 13) || c === 0x85;
// Characters per String.fromCharCode call, well below engines' argument limits.
const CHUNK = 8192;

/** Whether `text` holds a control character other than a line feed. */
export function hasControls(text: string): boolean {
  return CONTROL.test(text);
}

/**
 * `text` without control characters, which fonts draw as boxes or not at all:
 * the blank ones become a space, the rest (the NULs that pad a damaged file,
 * stray terminal escapes) are left out. Line feeds stay: they separate the
 * lines of a cue. Text without controls comes back as it is. The characters
 * are copied into a buffer rather than replaced with a pattern or joined
 * slice by slice: a damaged line may hold a million controls, and those ways
 * cost a hundred times more per control.
 */
export function withoutControls(text: string): string {
  if (!hasControls(text)) return text;
  const kept = new Uint16Array(text.length);
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (!isControl(c)) kept[n++] = c;
    else if (isBlank(c)) kept[n++] = SPACE;
  }
  let out = '';
  for (let k = 0; k < n; k += CHUNK) {
    // apply takes any array-like; spreading a typed array is many times slower.
    const codes = kept.subarray(k, Math.min(n, k + CHUNK)) as unknown as number[];
    out += String.fromCharCode.apply(null, codes);
  }
  return out;
}
