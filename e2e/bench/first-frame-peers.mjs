// Benchmark: how soon a user sees a 1080p H.264 video and every seek in it, and what playing it
// costs, for Orvena and the other players on this machine, side by side in one run.
//
//   cold   exec of the player with the clip (not running yet) → the clip's opening colour on screen
//   warm   Orvena already on its home screen, a second launch with the clip → the same
//   cpu    CPU time of the player's whole process tree over 8 s of playback, % of one core
//   pss    proportional set size of that tree after those 8 s
//   seek   new position set → the frame of that position on screen (12 targets, fixed seed),
//          once on a paused video and once while it plays
//
// The screen is watched from outside by build/bench_pixel_wait, the same way for every player.
// Orvena's cold runs are traced (ORVENA_TRACE), and the median offset of each mark is printed.
// Run inside scripts/with-display.sh after a build and `bash bench/setup-peers.sh`:
//   node bench/first-frame-peers.mjs        (RUNS=5 by default; PEERS=mpv,celluloid,totem)
// PHASES=seek (or cold,warm) runs only those parts, for repeated runs of one of them.
// BASELINE=/path/to/an/older/orvena measures that build too, in the same minutes, as
// "orvena-before" (never counted as a peer).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {
  BINARY,
  ROOT,
  dataFolder,
  homeEnv,
  launch,
  makeHome,
  sleep,
  windowsNamed,
} from '../lib/program.mjs';
import { makeMarkedClip } from '../lib/media.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const SEEKS = 12;
const CPU_SECONDS = 8;
const OPENING = 'FF8000';
const PALETTE = ['E02020', '20C020', '2040E0', 'E0E020', '20E0E0', 'E020E0', '8020F0'];
const CLIP_SECONDS = 40;
const PEERS = (process.env.PEERS ?? 'mpv,celluloid,totem').split(',').filter(Boolean);
const BASELINE = process.env.BASELINE;
const PHASES = new Set((process.env.PHASES ?? 'cold,warm,seek').split(','));
const WATCHER = path.join(ROOT, 'build/bench_pixel_wait');

const now = () => performance.timeOrigin + performance.now();
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};

// ---- the clip, made once and kept between runs --------------------------------------------

function clip() {
  const dir = path.join(os.tmpdir(), 'orvena-bench');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `marked-1080p-${CLIP_SECONDS}s-v1.mp4`);
  if (!fs.existsSync(file)) {
    console.log('making the 1080p clip (once)...');
    const part = `${file}.part.mp4`;
    makeMarkedClip(part, {
      seconds: CLIP_SECONDS,
      opening: OPENING,
      palette: PALETTE,
    });
    fs.renameSync(part, file);
  }
  return file;
}

// Colour shown at `t` seconds inside the box (after the opening).
const colourAt = (t) => PALETTE[Math.floor(t * 2) % PALETTE.length];

// Twelve targets in odd half seconds (never a key frame's colour), each showing another colour
// than the one before it, from a fixed seed so every player gets the same list.
function seekTargets() {
  let seed = 21;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const out = [];
  let prev = 0.5;
  while (out.length < SEEKS) {
    const t = 3 + Math.floor(random() * (CLIP_SECONDS - 6)) + 0.75;
    if (colourAt(t) === colourAt(prev) || out.includes(t)) continue;
    out.push(t);
    prev = t;
  }
  return out;
}

// While the video plays, its picture walks through the palette on its own: a seek is only
// issued when the target's colour is at least three steps ahead of the colour showing, so
// playback cannot reach it by itself within a second and be taken for the seek's frame.
const PALETTE_STEPS_CLEAR = 3;
const clearOfPlayback = (current, target) => {
  const at = (t) => Math.floor(t * 2) % PALETTE.length;
  return (at(target) - at(current) + PALETTE.length) % PALETTE.length >= PALETTE_STEPS_CLEAR;
};

// ---- the screen watcher ----------------------------------------------------------------------

async function startWatcher() {
  const p = spawn(WATCHER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: p.stdout });
  const waiting = [];
  lines.on('line', (l) => waiting.shift()?.(l));
  const next = () => new Promise((r) => waiting.push(r));
  if ((await next()) !== 'ready') throw new Error('the pixel watcher did not start');
  return {
    // Resolves with the wall-clock time the colour was seen, or null on timeout.
    wait(colour, ms = 20000) {
      const answer = next();
      p.stdin.write(`wait ${colour} ${ms}\n`);
      return answer.then((l) => (l.startsWith('seen ') ? Number(l.slice(5)) : null));
    },
    stop() {
      p.stdin.end('quit\n');
    },
  };
}

// ---- process trees ---------------------------------------------------------------------------

function processTable() {
  const table = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.push({
        pid: Number(d),
        ppid: Number(f[1]),
        comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
        ticks: Number(f[11]) + Number(f[12]),
      });
    } catch {
      // ended meanwhile
    }
  }
  return table;
}

function tree(root) {
  const table = processTable();
  const pids = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of table) {
      if (!pids.has(p.pid) && pids.has(p.ppid)) {
        pids.add(p.pid);
        grew = true;
      }
    }
  }
  return table.filter((p) => pids.has(p.pid));
}

const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// CPU of the tree over `seconds`, in % of one core, in all and by process name.
async function treeCpu(root, seconds) {
  const before = new Map(tree(root).map((p) => [p.pid, p.ticks]));
  const t0 = now();
  await sleep(seconds * 1000);
  const after = tree(root);
  const elapsed = (now() - t0) / 1000;
  const byName = {};
  let ticks = 0;
  for (const p of after) {
    const d = p.ticks - (before.get(p.pid) ?? 0);
    ticks += d;
    byName[p.comm] = (byName[p.comm] ?? 0) + (100 * d) / TICK / elapsed;
  }
  return { all: (100 * ticks) / TICK / elapsed, byName };
}

function treePssMiB(root) {
  let kb = 0;
  for (const p of tree(root)) {
    try {
      const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${p.pid}/smaps_rollup`, 'utf8'));
      kb += m ? Number(m[1]) : 0;
    } catch {
      // ended meanwhile
    }
  }
  return kb / 1024;
}

async function endTree(root) {
  const pids = tree(root).map((p) => p.pid);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
  const end = Date.now() + 4000;
  while (Date.now() < end && pids.some((pid) => fs.existsSync(`/proc/${pid}`))) await sleep(50);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await sleep(300); // the window manager unmaps the window
}

// ---- the players -------------------------------------------------------------------------------

const home = makeHome();
const env = { ...process.env, ...homeEnv(home), WEBKIT_INSPECTOR_SERVER: '' };
delete env.WEBKIT_INSPECTOR_SERVER;

// Every open is a first open: a remembered position would start the clip past its opening.
const forgetPositions = () => fs.rmSync(path.join(dataFolder(home), 'state.json'), { force: true });

const PLAYERS = {
  orvena: (file) => [BINARY, file ? [file] : [], { ORVENA_TRACE: '1' }],
  'orvena-before': (file) => [BASELINE, file ? [file] : [], { ORVENA_TRACE: '1' }],
  mpv: (file) => ['mpv', ['--no-terminal', file], {}],
  celluloid: (file) => ['celluloid', [file], {}],
  totem: (file) => ['totem', [file], {}],
};

// Trace lines from Orvena's output: "orvena-trace host|page NAME EPOCH_MS".
function traceReader(child) {
  const marks = [];
  for (const stream of [child.stdout, child.stderr]) {
    readline.createInterface({ input: stream }).on('line', (l) => {
      const m = /orvena-trace (host|page) (.+) (\d+\.\d+)/.exec(l);
      if (m) marks.push({ side: m[1], name: m[2], at: Number(m[3]) });
    });
  }
  return marks;
}

function start(name, file, extraEnv = {}) {
  const [cmd, args, own] = PLAYERS[name](file);
  const child = spawn(cmd, args, {
    env: { ...env, ...own, ...extraEnv },
    cwd: home,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const marks = traceReader(child);
  return { child, marks };
}

// One cold start: exec → opening colour; then CPU and PSS while it plays.
async function cold(watcher, name, file, { measureCost }) {
  if (name.startsWith('orvena')) forgetPositions();
  const seen = watcher.wait(OPENING);
  const t0 = now();
  const { child, marks } = start(name, file);
  const at = await seen;
  const result = { ms: at === null ? NaN : at - t0 };
  if (measureCost && at !== null) {
    await sleep(1000);
    const cpu = await treeCpu(child.pid, CPU_SECONDS);
    result.cpu = cpu.all;
    result.cpuByName = cpu.byName;
    result.pss = treePssMiB(child.pid);
  }
  result.marks = marks.map((m) => ({ ...m, at: m.at - t0 }));
  await endTree(child.pid);
  return result;
}

// Orvena on its home screen, then a second launch with the clip.
async function warm(watcher, file, name = 'orvena') {
  forgetPositions();
  const { child, marks } = start(name, null);
  const end = Date.now() + 20000;
  while (!windowsNamed('Orvena', { visibleOnly: true }).length && Date.now() < end) await sleep(50);
  await sleep(1500); // the home screen has settled
  const seen = watcher.wait(OPENING);
  const t0 = now();
  const second = spawn(PLAYERS[name](file)[0], [file], { env, cwd: home, stdio: 'ignore' });
  const at = await seen;
  await new Promise((r) => (second.exitCode !== null ? r() : second.on('exit', r)));
  const out = {
    ms: at === null ? NaN : at - t0,
    marks: marks.filter((m) => m.at >= t0).map((m) => ({ ...m, at: m.at - t0 })),
  };
  await endTree(child.pid);
  return out;
}

// ---- seeks -----------------------------------------------------------------------------------

async function orvenaSeeks(watcher, file, targets, { playing, binary = BINARY }) {
  forgetPositions();
  const program = await launch({ home, args: [file], starter: binary });
  const video = `document.querySelector('video')`;
  await program.waitFor(
    `const v = ${video}; return !!v && !v.paused && v.currentTime > 0.2`,
    60000,
  );
  if (!playing) await program.run(`${video}.pause();`);
  // Sets the position; the page notes when the element reports the seek done ("seeked") and
  // when it presents a frame of the target, if the engine calls back for a paused element.
  const setAt = async (t) =>
    program.driver.executeAsyncScript(
      `const [t, done] = arguments; const v = ${video};
       const t0 = performance.timeOrigin + performance.now();
       const marks = { seeked: null, frame: null };
       const watch = () => v.requestVideoFrameCallback((n, meta) => {
         if (Math.abs(meta.mediaTime - t) < 0.05) marks.frame = performance.timeOrigin + performance.now();
         else if (marks.frame === null) watch();
       });
       watch();
       v.addEventListener('seeked', () => { marks.seeked = performance.timeOrigin + performance.now(); }, { once: true });
       v.currentTime = t;
       window.__seekAt = marks;
       done(t0);`,
      t,
    );
  // While playing, waits until playback is clear of the target's colour; the screen is watched
  // only from then on, so a colour that playback showed on its way is not taken for the seek's.
  const clearFor = (t) =>
    playing &&
    program.waitFor(
      `const [t, steps, count] = arguments; const v = ${video};
       const at = (x) => Math.floor(x * 2) % count;
       return (at(t) - at(v.currentTime) + count) % count >= steps;`,
      10000,
      t,
      PALETTE_STEPS_CLEAR,
      PALETTE.length,
    );
  if (!playing) {
    const seen = watcher.wait(OPENING);
    await setAt(0.5);
    await seen;
  }
  const pixel = [];
  const seeked = [];
  const page = [];
  for (const t of targets) {
    await clearFor(t);
    const shown = watcher.wait(colourAt(t), 10000);
    const t0 = await setAt(t);
    const at = await shown;
    pixel.push(at === null ? NaN : at - t0);
    const marks = await program.waitFor(`return window.__seekAt.seeked && window.__seekAt`, 10000);
    seeked.push(marks.seeked - t0);
    page.push(marks.frame ? marks.frame - t0 : NaN);
    await sleep(300);
  }
  await program.quit();
  return { pixel, seeked, page };
}

async function mpvSeeks(watcher, file, targets, { playing }) {
  const socket = path.join(home, 'mpv.sock');
  const seen = watcher.wait(OPENING);
  const child = spawn('mpv', ['--no-terminal', `--input-ipc-server=${socket}`, file], {
    env,
    cwd: home,
    stdio: 'ignore',
  });
  await seen;
  const conn = await new Promise((resolve, reject) => {
    const c = net.connect(socket, () => resolve(c));
    c.on('error', reject);
  });
  const answers = new Map();
  let requests = 0;
  readline.createInterface({ input: conn }).on('line', (l) => {
    const m = JSON.parse(l);
    if (m.request_id !== undefined) answers.get(m.request_id)?.(m.data);
  });
  const send = (command) => conn.write(`${JSON.stringify({ command })}\n`);
  const ask = (command) =>
    new Promise((resolve) => {
      const id = ++requests;
      answers.set(id, resolve);
      conn.write(`${JSON.stringify({ command, request_id: id })}\n`);
    });
  if (!playing) {
    send(['set_property', 'pause', true]);
    const back = watcher.wait(OPENING);
    send(['seek', 0.5, 'absolute+exact']);
    await back;
  }
  const pixel = [];
  for (const t of targets) {
    while (playing && !clearOfPlayback(Number(await ask(['get_property', 'time-pos'])), t)) {
      await sleep(10);
    }
    const shown = watcher.wait(colourAt(t), 10000);
    const t0 = now();
    send(['seek', t, 'absolute+exact']);
    const at = await shown;
    pixel.push(at === null ? NaN : at - t0);
    await sleep(300);
  }
  conn.end();
  await endTree(child.pid);
  return { pixel };
}

// ---- the run ---------------------------------------------------------------------------------

const file = clip();
const watcher = await startWatcher();
const players = ['orvena', ...(BASELINE ? ['orvena-before'] : []), ...PEERS];
const results = Object.fromEntries(players.map((p) => [p, []]));
const load = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
const loadBefore = load();

// One run each first, untimed, so every player starts from the same disk cache.
if (PHASES.has('cold') || PHASES.has('warm'))
  for (const p of players) await cold(watcher, p, file, { measureCost: false });
for (let i = 0; i < RUNS && PHASES.has('cold'); i++) {
  for (const p of players) results[p].push(await cold(watcher, p, file, { measureCost: true }));
}
const warmRuns = [];
const warmBefore = [];
for (let i = 0; i < RUNS && PHASES.has('warm'); i++) {
  warmRuns.push(await warm(watcher, file));
  if (BASELINE) warmBefore.push(await warm(watcher, file, 'orvena-before'));
}

const targets = seekTargets();
const seeks = {};
const playingSeeks = {};
// Paired by kind, each player right after the other, so both see the same minute's load.
if (PHASES.has('seek')) {
  // A failing seek run still leaves the start-up figures to print.
  try {
    seeks.orvena = await orvenaSeeks(watcher, file, targets, { playing: false });
    if (BASELINE)
      seeks['orvena-before'] = await orvenaSeeks(watcher, file, targets, {
        playing: false,
        binary: BASELINE,
      });
    if (PEERS.includes('mpv'))
      seeks.mpv = await mpvSeeks(watcher, file, targets, { playing: false });
    playingSeeks.orvena = await orvenaSeeks(watcher, file, targets, { playing: true });
    if (BASELINE)
      playingSeeks['orvena-before'] = await orvenaSeeks(watcher, file, targets, {
        playing: true,
        binary: BASELINE,
      });
    if (PEERS.includes('mpv'))
      playingSeeks.mpv = await mpvSeeks(watcher, file, targets, { playing: true });
  } catch (e) {
    console.log(`the seek runs failed: ${e.stack}`);
  }
}
watcher.stop();
const loadAfter = load();

// ---- the table -------------------------------------------------------------------------------

const fmt = (v, digits = 0) => (Number.isFinite(v) ? v.toFixed(digits) : '—');
const row = (cells) => `| ${cells.join(' | ')} |`;
const summary = {};
for (const p of players) {
  const r = results[p];
  summary[p] = {
    cold: median(r.map((x) => x.ms)),
    coldRuns: r.map((x) => Math.round(x.ms)),
    cpu: median(r.map((x) => x.cpu)),
    pss: median(r.map((x) => x.pss)),
  };
}
const seekText = (s) =>
  s
    ? `median ${fmt(median(s.pixel))} (${fmt(Math.min(...s.pixel))} to ${fmt(Math.max(...s.pixel))})`
    : '—';

console.log(`\nload before: ${loadBefore}\nload after:  ${loadAfter}`);
console.log(
  `clip: 1920x1080 H.264 30 fps, ${CLIP_SECONDS} s; ${RUNS} runs each, medians; seeks: ${targets.join(', ')} s\n`,
);
console.log(
  row([
    '',
    'exec → first frame (ms)',
    'runs',
    'seek paused → frame shown (ms)',
    'seek playing → frame shown (ms)',
    'CPU playing (% of a core)',
    'PSS of the tree (MiB)',
  ]),
);
console.log(row(['---', '---', '---', '---', '---', '---', '---']));
for (const p of players) {
  const s = summary[p];
  console.log(
    row([
      p,
      fmt(s.cold),
      s.coldRuns.join(' '),
      seekText(seeks[p]),
      seekText(playingSeeks[p]),
      fmt(s.cpu),
      fmt(s.pss),
    ]),
  );
}
const names = [...new Set(results.orvena.flatMap((r) => Object.keys(r.cpuByName ?? {})))];
const parts = names
  .map((n) => `${n} ${fmt(median(results.orvena.map((r) => r.cpuByName?.[n] ?? 0)))}`)
  .join(', ');
console.log(`\norvena CPU playing by process (% of a core, medians): ${parts}`);
const warmMs = warmRuns.map((w) => w.ms);
console.log(
  `\norvena warm (second launch while on its home screen) → first frame: median ${fmt(median(warmMs))} ms, runs ${warmMs.map((v) => fmt(v)).join(' ')}`,
);
if (warmBefore.length) {
  const ms = warmBefore.map((w) => w.ms);
  console.log(
    `orvena-before warm → first frame: median ${fmt(median(ms))} ms, runs ${ms.map((v) => fmt(v)).join(' ')}`,
  );
}
for (const [kind, runs] of [
  ['paused', seeks],
  ['playing', playingSeeks],
]) {
  if (!runs.orvena) continue;
  console.log(
    `orvena seek ${kind} → seeked event (page): ${seekText({ pixel: runs.orvena.seeked })}`,
  );
  const page = runs.orvena.page.filter(Number.isFinite);
  if (page.length)
    console.log(
      `orvena seek ${kind} → frame presented (page, requestVideoFrameCallback, ${page.length} of ${SEEKS}): ${seekText({ pixel: page })}`,
    );
}

const ratio = (a, b) =>
  Number.isFinite(a) && Number.isFinite(b) && b > 0 ? (a / b).toFixed(2) : '—';
const peerCold = PEERS.map((p) => [p, summary[p].cold]).filter(([, v]) => Number.isFinite(v));
const fastest = peerCold.sort((a, b) => a[1] - b[1])[0];
console.log('\nratios (same run):');
if (fastest)
  console.log(
    `  cold first frame: orvena / ${fastest[0]} (fastest peer) = ${ratio(summary.orvena.cold, fastest[1])}   (aim ≤ 2.0)`,
  );
console.log(`  warm first frame: ${fmt(median(warmMs))} ms   (aim < 400)`);
for (const [kind, runs] of [
  ['paused', seeks],
  ['playing', playingSeeks],
]) {
  if (runs.mpv)
    console.log(
      `  seek median, ${kind}: orvena / mpv = ${ratio(median(runs.orvena.pixel), median(runs.mpv.pixel))}   (aim ≤ 1.3)`,
    );
}
if (summary.mpv)
  console.log(
    `  CPU playing: orvena / mpv = ${ratio(summary.orvena.cpu, summary.mpv.cpu)}   (aim ≤ 1.2)`,
  );
if (summary.totem)
  console.log(
    `  PSS: orvena / totem = ${ratio(summary.orvena.pss, summary.totem.pss)}   (aim ≤ 1.0)`,
  );

// The cold path: each mark's median offset from exec over the timed runs, with the older
// build's beside it when there is one.
function coldPath(runs) {
  const byName = new Map();
  for (const r of runs) {
    const seenNames = new Set();
    for (const m of r.marks) {
      const key = `${m.side} ${m.name}`;
      if (seenNames.has(key)) continue; // the first occurrence of a repeated mark
      seenNames.add(key);
      if (!byName.has(key)) byName.set(key, []);
      byName.get(key).push(m.at);
    }
  }
  return new Map([...byName.entries()].map(([k, v]) => [k, median(v)]));
}
const coldMarks = coldPath(results.orvena);
const before = BASELINE ? coldPath(results['orvena-before']) : null;
const trace = [...coldMarks.entries()].sort((a, b) => a[1] - b[1]);
trace.push(['screen first frame seen (pixel)', summary.orvena.cold]);
before?.set('screen first frame seen (pixel)', summary['orvena-before'].cold);
console.log(
  `\norvena cold path (median ms after exec${before ? '; orvena-before in brackets' : ''}):`,
);
for (const [k, v] of trace) {
  const old = before ? ` [${fmt(before.get(k)).padStart(6)}]` : '';
  console.log(`  ${fmt(v).padStart(6)}${old}  ${k}`);
}
const w = warmRuns.find((x) => x.marks.length);
if (w) {
  console.log('\norvena warm path (one run, ms after the second exec):');
  for (const m of w.marks) console.log(`  ${fmt(m.at).padStart(6)}  ${m.side} ${m.name}`);
  console.log(`  ${fmt(w.ms).padStart(6)}  screen first frame seen (pixel)`);
}
fs.rmSync(home, { recursive: true, force: true });
