// Parse-and-lookup figures for the subtitle code that runs on the page:
// parsing a large file once when a track is selected, and the lookup that
// runs on every animation frame. Prints figures only; nothing here fails.
import os from 'node:os';
import { activeCues, parseSubtitles, splitStyle } from '../core/subtitles';

const CUES = 20_000;

function clock(seconds: number, comma: boolean): string {
  const ms = Math.round(seconds * 1000);
  const h = Math.floor(ms / 3_600_000);
  const m = Math.floor(ms / 60_000) % 60;
  const s = Math.floor(ms / 1000) % 60;
  const f = ms % 1000;
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(h)}:${two(m)}:${two(s)}${comma ? ',' : '.'}${String(f).padStart(3, '0')}`;
}

function assClock(seconds: number): string {
  const cs = Math.round(seconds * 100);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${Math.floor(cs / 360_000)}:${two(Math.floor(cs / 6000) % 60)}:${two(Math.floor(cs / 100) % 60)}.${two(cs % 100)}`;
}

// Cues every 2.5 s lasting 2 s, with an occasional overlapping sign, two
// lines of text and some tags, like a dense real subtitle file.
function cueTimes(i: number): [number, number] {
  const start = 1 + i * 2.5 - (i % 50 === 49 ? 1.2 : 0);
  return [start, start + 2];
}

function makeSrt(): string {
  const out: string[] = [];
  for (let i = 0; i < CUES; i++) {
    const [start, end] = cueTimes(i);
    out.push(
      `${i + 1}\r\n${clock(start, true)} --> ${clock(end, true)}\r\n` +
        `Line number ${i}, with <i>some</i> styling\r\n- and a second line of dialogue.\r\n`,
    );
  }
  return '\uFEFF' + out.join('\r\n');
}

function makeAss(): string {
  const out = [
    '[Script Info]',
    'ScriptType: v4.00+',
    '',
    '[V4+ Styles]',
    'Format: Name, Fontname, Fontsize, PrimaryColour',
    'Style: Default,Arial,48,&H00FFFFFF',
    '',
    '[Events]',
    'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text',
  ];
  for (let i = 0; i < CUES; i++) {
    const [start, end] = cueTimes(i);
    out.push(
      `Dialogue: 0,${assClock(start)},${assClock(end)},Default,,0,0,0,,` +
        `{\\i1}Line number ${i}{\\i0}, with commas, here\\Nand a second line`,
    );
  }
  return out.join('\r\n') + '\r\n';
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function timeParse(name: string, text: string, ext: string): void {
  const runs: number[] = [];
  const cpu: number[] = [];
  let count = 0;
  for (let i = 0; i < 3; i++) count = parseSubtitles(text, ext).length; // warm up
  for (let i = 0; i < 15; i++) {
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    count = parseSubtitles(text, ext).length;
    runs.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  console.log(
    `parse ${name}: ${(text.length / 1e6).toFixed(2)} MB, ${count} cues: ` +
      `median ${median(runs).toFixed(1)} ms, best ${Math.min(...runs).toFixed(1)} ms wall; ` +
      `median ${median(cpu).toFixed(1)} ms CPU (target < 50 ms)`,
  );
}

function timeLookup(): void {
  const cues = parseSubtitles(makeSrt(), 'srt');
  const span = cues[cues.length - 1].end + 5;
  // Seeking: times spread over the whole file in no order, the worst case for
  // the search. Playing: one frame after another at 60 frames a second.
  const seeking = new Float64Array(4096);
  for (let i = 0; i < seeking.length; i++) {
    seeking[i] = ((i * 7919) % seeking.length) * (span / seeking.length);
  }
  const playing = new Float64Array(4096);
  for (let i = 0; i < playing.length; i++) playing[i] = 600 + i / 60;
  for (const [name, times] of [
    ['seeking', seeking],
    ['playing', playing],
  ] as const) {
    let sink = 0;
    const rounds = 2_000_000;
    for (let i = 0; i < 200_000; i++) sink += activeCues(cues, times[i & 4095]).length;
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    for (let i = 0; i < rounds; i++) sink += activeCues(cues, times[i & 4095]).length;
    const ns = ((performance.now() - t0) * 1e6) / rounds;
    const c = process.cpuUsage(c0);
    const cpuNs = ((c.user + c.system) * 1e3) / rounds;
    console.log(
      `lookup in ${cues.length} cues, ${name}: ${ns.toFixed(0)} ns wall, ${cpuNs.toFixed(0)} ns CPU ` +
        `per call (${rounds} calls, ${sink} cues found; target well under 1 µs)`,
    );
  }
}

// A damaged or binary file gives single lines of any length: the tag and
// brace scans must stay linear in them.
function timeLongLines(): void {
  for (const unit of ['<a', '{', '<1:2', '&#1', '->', '0 : 0 :', '\0\x1b']) {
    const line = unit.repeat(Math.ceil(1_000_000 / unit.length));
    const runs: number[] = [];
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      splitStyle(line);
      parseSubtitles(`1\n00:00:01,000 --> 00:00:02,000\n${line}`, 'srt');
      runs.push(performance.now() - t0);
    }
    console.log(
      `style and parse a 1 MB line of ${JSON.stringify(unit)}: median ${median(runs).toFixed(1)} ms, ` +
        `best ${Math.min(...runs).toFixed(1)} ms (target < 100 ms)`,
    );
  }
}

timeParse('SRT', makeSrt(), 'srt');
timeParse('ASS', makeAss(), 'ass');
timeLookup();
timeLongLines();
console.log(`load average at the end: ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);
