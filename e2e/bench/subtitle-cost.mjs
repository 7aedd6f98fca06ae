// Benchmark: what subtitles cost while a 1080p H.264 clip plays in a maximised window.
//
// The same clip plays three times, each in a fresh program: with no subtitles, with a plain
// SubRip sidecar (a line every second) and with a busy karaoke ASS sidecar drawn by libass
// (syllable timing, moves and fades, several outlined and shadowed styles, three lines on
// screen at once, at a 1920×1080 script resolution). For each, over SECONDS of playback, it
// prints the page's frame times (gaps between requestAnimationFrame callbacks, collected inside
// the page) and the CPU of the program's whole process tree in % of one core.
//
// Run inside scripts/with-display.sh after a build: node bench/subtitle-cost.mjs
//   MEASURE_SECONDS length of each measurement (default 10)
//   CLIP_SECONDS  length of the clip (default 24: start, the bars' hide delay and the window)
//   SHOTS         folder for a screenshot of each run (default: none)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeVideo } from '../lib/media.mjs';
import { launch, makeHome, sleep } from '../lib/program.mjs';
import { CLK_TCK, cpuTicks, processTree } from '../lib/procs.mjs';

const SECONDS = Number(process.env.MEASURE_SECONDS ?? 10);
const CLIP_SECONDS = Number(process.env.CLIP_SECONDS ?? 24);
const SHOTS = process.env.SHOTS ?? '';
const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

const load = () => execFileSync('uptime', { encoding: 'utf8' }).trim().replace(/.*load average: /, '');

// --- the sidecars

const srtTime = (s) => {
  const ms = Math.round(s * 1000);
  const p = (n, w = 2) => String(n).padStart(w, '0');
  return `${p(Math.floor(ms / 3600000))}:${p(Math.floor(ms / 60000) % 60)}:${p(Math.floor(ms / 1000) % 60)},${p(ms % 1000, 3)}`;
};

function subRip(seconds) {
  const cues = [];
  for (let i = 0; i < seconds; i++) {
    cues.push(`${i + 1}\n${srtTime(i)} --> ${srtTime(i + 0.9)}\nLine ${i + 1}: the quick brown fox\njumps over the lazy dog`);
  }
  return `${cues.join('\n\n')}\n`;
}

const assTime = (s) => {
  const cs = Math.round(s * 100);
  const p = (n) => String(n).padStart(2, '0');
  return `${Math.floor(cs / 360000)}:${p(Math.floor(cs / 6000) % 60)}:${p(Math.floor(cs / 100) % 60)}.${p(cs % 100)}`;
};

const SYLLABLES = ['ki', 'ra', 'me', 'ku', 'ho', 'shi', 'no', 'yo', 'ru', 'ni', 'sa', 'ku', 'ra', 'ga', 'mau'];

// A new line every second, each on screen for 3 s in one of three places, so three are shown
// at once: bottom and top karaoke lines that fade, and a middle one that also moves.
function karaoke(seconds) {
  const styles = [
    // The worker knows only its fallback font, whatever a style names.
    // Name, size, primary, secondary (unsung), outline, back, bold, outline, shadow, alignment, margin V
    ['KaraBottom', 72, '&H00FFFFFF', '&H00FF8000', '&H00400000', '&H80000000', 1, 5, 4, 2, 60],
    ['KaraTop', 64, '&H0000FFFF', '&H000060FF', '&H00002040', '&H96000000', 1, 4, 3, 8, 50],
    ['KaraMiddle', 80, '&H00FFC0FF', '&H00C000C0', '&H00200020', '&H64000000', 0, 6, 5, 5, 0],
  ];
  const styleLines = styles.map(
    ([name, size, primary, secondary, outline, back, bold, bord, shad, align, marginV]) =>
      `Style: ${name},DejaVu Sans,${size},${primary},${secondary},${outline},${back},${bold ? -1 : 0},0,0,0,100,100,2,0,1,${bord},${shad},${align},80,80,${marginV},1`,
  );
  const events = [];
  for (let i = 0; i < seconds; i++) {
    const start = i;
    const end = i + 3;
    const style = styles[i % 3][0];
    const words = Array.from({ length: 12 }, (_, k) => SYLLABLES[(i * 5 + k) % SYLLABLES.length]);
    // 12 syllables of 25 cs: the sweep ends as the line fades out.
    const sung = words.map((w, k) => `{${k % 4 === 3 ? '\\kf' : '\\k'}25}${w}${k % 3 === 2 ? ' ' : ''}`).join('');
    let effect = '{\\fad(250,250)}';
    if (style === 'KaraMiddle') {
      const y = 420 + (i % 2) * 120;
      effect = `{\\move(${i % 2 ? 1500 : 420},${y},${i % 2 ? 420 : 1500},${y},0,3000)\\fad(300,300)\\blur1}`;
    }
    events.push(`Dialogue: ${i % 3},${assTime(start)},${assTime(end)},${style},,0,0,0,karaoke,${effect}${sung}`);
  }
  return `[Script Info]
ScriptType: v4.00+
PlayResX: 1920
PlayResY: 1080
WrapStyle: 0
ScaledBorderAndShadow: yes

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
${styleLines.join('\n')}

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
${events.join('\n')}
`;
}

// --- the program's process tree and its CPU from /proc

// --- inside the page: a requestAnimationFrame loop that keeps the gaps between frames

const WATCH_FRAMES = `
  if (window.__frames) window.__frames.stop();
  const gaps = [];
  let last = null, on = true;
  const step = (t) => {
    if (!on) return;
    if (last !== null) gaps.push(t - last);
    last = t;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  const v = ${VIDEO};
  const q0 = v.getVideoPlaybackQuality ? v.getVideoPlaybackQuality() : null;
  const t0 = v.currentTime, wall0 = performance.now();
  window.__frames = {
    stop() { on = false; },
    take() {
      on = false;
      const q = v.getVideoPlaybackQuality ? v.getVideoPlaybackQuality() : null;
      return { gaps, played: v.currentTime - t0, wall: (performance.now() - wall0) / 1000,
        decoded: q && q0 ? q.totalVideoFrames - q0.totalVideoFrames : null,
        dropped: q && q0 ? q.droppedVideoFrames - q0.droppedVideoFrames : null };
    },
  };`;

function quantile(sorted, q) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// --- one run

const mediaDir = path.join(os.tmpdir(), 'orvena-bench-subtitle-cost');
fs.mkdirSync(mediaDir, { recursive: true });
const clip = path.join(mediaDir, `clip-1080p-${CLIP_SECONDS}s.mp4`);
if (!fs.existsSync(clip)) {
  const partial = path.join(mediaDir, `partial-${process.pid}.mp4`);
  makeVideo(partial, { seconds: CLIP_SECONDS, size: '1920x1080', rate: 25 });
  fs.renameSync(partial, clip);
}

const shoot = (name) => {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync('import', ['-silent', '-window', 'root', path.join(SHOTS, `${name}.png`)]);
};

async function run(label, sidecar) {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film);
  const video = path.join(film, 'Clip.mp4');
  fs.linkSync(clip, video);
  if (sidecar) fs.writeFileSync(path.join(film, `Clip.${sidecar.ext}`), sidecar.text);
  const program = await launch({ home, args: [video] });
  try {
    await program.invoke('shell:maximize').catch(() => {});
    await program.waitWindow((w) => w.maximized, 10000).catch(() => {});
    await program.waitFor(`const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 0.5`, 60000);
    let drawn = '';
    if (sidecar?.ext === 'srt') {
      await program.waitFor(
        `return !!document.querySelector('[data-testid="subtitle-overlay"]')?.textContent.includes('quick brown fox')`,
        20000,
      );
      drawn = 'plain lines shown';
    }
    if (sidecar?.ext === 'ass') {
      await program.waitFor(
        `return document.querySelector('[data-testid="subtitle-styled"]')?.dataset.ready === 'true'`,
        20000,
      );
    }
    // The pointer rests on the picture past the bars' hide delay: the window measured is
    // playback alone, with no bars fading.
    const surface = await program.driver.findElement({ css: '[data-testid="video-surface"]' });
    await program.driver.actions().move({ origin: surface }).perform();
    await sleep(3500);

    const pids = processTree(home);
    await program.run(WATCH_FRAMES);
    const before = pids.map(({ pid }) => cpuTicks(pid));
    const t0 = process.hrtime.bigint();
    await sleep(SECONDS * 1000);
    const after = pids.map(({ pid }) => cpuTicks(pid));
    const wall = Number(process.hrtime.bigint() - t0) / 1e9;
    const page = await program.run('return window.__frames.take()');

    const per = {};
    pids.forEach(({ name }, i) => {
      if (before[i] === null || after[i] === null) return;
      per[name] = (per[name] ?? 0) + (after[i] - before[i]) / CLK_TCK;
    });
    const total = Object.values(per).reduce((a, b) => a + b, 0);
    const counts = {};
    for (const { name } of pids) counts[name] = (counts[name] ?? 0) + 1;
    const parts = Object.entries(per)
      .sort(([a], [b]) => a.localeCompare(b))
      .map(([name, s]) => `${name}${counts[name] > 1 ? `×${counts[name]}` : ''} ${((100 * s) / wall).toFixed(1)}`);

    if (sidecar?.ext === 'ass') {
      // The canvas is painted on the page from the worker's pixels, so it can be read back:
      // the share of its pixels that hold something.
      const styled = await program.run(`
        const c = document.querySelector('[data-testid="subtitle-styled"] canvas');
        if (!c || !c.width) return null;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0, all = 0;
        for (let i = 3; i < d.length; i += 64) { all++; if (d[i] > 0) n++; }
        return { width: c.width, height: c.height, share: n / all };`);
      drawn = styled
        ? `styled canvas ${styled.width}×${styled.height}, ${(100 * styled.share).toFixed(1)} % of it painted`
        : 'NO styled canvas';
    }
    shoot(label.replace(/\W+/g, '-'));

    const gaps = [...page.gaps].sort((a, b) => a - b);
    const f = (x) => x.toFixed(1);
    console.log(
      `${label.padEnd(14)} frames ${String(gaps.length).padStart(4)} (${f(gaps.length / page.wall)}/s): ` +
        `median ${f(quantile(gaps, 0.5))} ms, p95 ${f(quantile(gaps, 0.95))}, p99 ${f(quantile(gaps, 0.99))}, ` +
        `max ${f(gaps.at(-1) ?? NaN)}, over 50 ms ${gaps.filter((g) => g > 50).length} | ` +
        `CPU ${((100 * total) / wall).toFixed(1)} % of a core (${parts.join(', ')}) | ` +
        `video ${f(page.played)} s in ${f(page.wall)} s, decoded ${page.decoded ?? 'n/a'}, dropped ${page.dropped ?? 'n/a'}` +
        `${drawn ? ` | ${drawn}` : ''}; load ${load()}`,
    );
  } finally {
    await program.quit();
    fs.rmSync(home, { recursive: true, force: true });
  }
}

console.log(`subtitle cost: 1920×1080 H.264 at 25 fps, ${SECONDS} s of playback each; load ${load()}`);
await run('no subtitles', null);
await run('SubRip', { ext: 'srt', text: subRip(CLIP_SECONDS) });
await run('karaoke ASS', { ext: 'ass', text: karaoke(CLIP_SECONDS) });
