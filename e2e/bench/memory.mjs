// Benchmark: memory across many videos and many seeks, and the CPU a player at rest costs.
//
// 1. A folder of short generated 720p clips (also the library's, so the home screen captures
//    their thumbnails first) plays through by itself; at each change of video it prints the
//    proportional memory (PSS) of every process of the program's tree and, for the page, the
//    JavaScript heap (as its collector last left it, from the engine's own log), the media
//    elements alive and those still holding media, media sources, object URLs, audio contexts
//    and event listeners.
// 2. One long clip with a seek every 3 s, sampled every minute.
// 3. Idle CPU of the whole tree over 10 s: home screen, paused with the controls shown,
//    paused after the hide delay with the pointer away, and minimised.
//
// Run inside scripts/with-display.sh after a build: node bench/memory.mjs
//   CHANGES        changes of video in the queue (default 22: the first two, then 20)
//   CLIP_SECONDS   length of each queued clip (default 6)
//   LONG_MINUTES   minutes of seeking in the long (six-minute) clip after its first minute
//                  (default 4; 20 for the full figure)
//   SEEK_EVERY_MS  pause between seeks in the long clip (default 3000)
//   SKIP           comma list of phases to leave out: queue, long, idle
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { loopVideo, makeVideo } from '../lib/media.mjs';
import { BINARY, launch, makeHome, sleep } from '../lib/program.mjs';
import { CLK_TCK, cpuTicks, processTree } from '../lib/procs.mjs';

const CHANGES = Number(process.env.CHANGES ?? 22);
const CLIP_SECONDS = Number(process.env.CLIP_SECONDS ?? 6);
const LONG_MINUTES = Number(process.env.LONG_MINUTES ?? 4);
const SEEK_EVERY_MS = Number(process.env.SEEK_EVERY_MS ?? 3000);
const SKIP = new Set((process.env.SKIP ?? '').split(',').filter(Boolean));
const MiB = 1024 * 1024;

const load = () => execFileSync('uptime', { encoding: 'utf8' }).trim();

// --- the program's process tree and its figures from /proc

function pss(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? 0);
    return { pss: kb('Pss') * 1024, anon: kb('Pss_Anon') * 1024 };
  } catch {
    return { pss: 0, anon: 0 };
  }
}

/** PSS per process kind (MiB), summed when a kind has several processes. */
function memory(home) {
  const by = {};
  for (const { pid, name } of processTree(home)) {
    const m = pss(pid);
    by[name] ??= { pss: 0, anon: 0, n: 0 };
    by[name].pss += m.pss;
    by[name].anon += m.anon;
    by[name].n++;
  }
  const total = Object.values(by).reduce((s, m) => s + m.pss, 0);
  const anon = Object.values(by).reduce((s, m) => s + m.anon, 0);
  return { by, total, anon };
}

// --- the page's own counts, from wrappers installed before any video is opened

const WATCH_PAGE = `
  if (window.__mem) return;
  const media = new Set();
  const state = { created: 0, objectUrls: new Set(), sources: 0, sourcesGone: 0,
                  audio: new Set(), listeners: 0, seeks: 0 };
  const goneSource = new FinalizationRegistry(() => state.sourcesGone++);
  const made = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const el = made.call(this, name, options);
    const tag = String(name).toLowerCase();
    if (tag === 'video' || tag === 'audio') {
      state.created++;
      media.add(new WeakRef(el));
    }
    return el;
  };
  const create = URL.createObjectURL, revoke = URL.revokeObjectURL;
  URL.createObjectURL = function (o) {
    const url = create.call(URL, o);
    state.objectUrls.add(url);
    return url;
  };
  URL.revokeObjectURL = function (url) {
    state.objectUrls.delete(url);
    return revoke.call(URL, url);
  };
  if (window.MediaSource) {
    const MS = window.MediaSource;
    window.MediaSource = class extends MS {
      constructor(...a) { super(...a); state.sources++; goneSource.register(this, 0); }
    };
  }
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const AC = window[name];
    if (!AC) continue;
    window[name] = class extends AC {
      constructor(...a) { super(...a); state.audio.add(new WeakRef(this)); }
    };
  }
  // Live listeners: added minus removed, forgetting those of targets that were collected.
  const byTarget = new WeakMap();
  const collected = new FinalizationRegistry((keys) => { state.listeners -= keys.size; });
  const keyOf = (type, fn, options) => {
    const capture = typeof options === 'boolean' ? options : !!(options && options.capture);
    return [type, capture, fn];
  };
  const add = EventTarget.prototype.addEventListener;
  // Media events do not bubble, but the document sees them on their way down.
  add.call(document, 'seeked', (e) => {
    if (e.target.matches && e.target.matches('[data-testid="player-video"]')) state.seeks++;
  }, true);
  const remove = EventTarget.prototype.removeEventListener;
  const ids = new WeakMap();
  let nextId = 1;
  const idOf = (fn) => {
    if (!ids.has(fn)) ids.set(fn, nextId++);
    return ids.get(fn);
  };
  EventTarget.prototype.addEventListener = function (type, fn, options) {
    if (fn && !(options && typeof options === 'object' && (options.once || options.signal))) {
      const [t, c, f] = keyOf(type, fn, options);
      let keys = byTarget.get(this);
      if (!keys) {
        keys = new Set();
        byTarget.set(this, keys);
        collected.register(this, keys);
      }
      const k = t + '|' + c + '|' + idOf(f);
      if (!keys.has(k)) { keys.add(k); state.listeners++; }
    }
    return add.call(this, type, fn, options);
  };
  EventTarget.prototype.removeEventListener = function (type, fn, options) {
    const keys = byTarget.get(this);
    if (keys && fn) {
      const [t, c, f] = keyOf(type, fn, options);
      const k = t + '|' + c + '|' + idOf(f);
      if (keys.delete(k)) state.listeners--;
    }
    return remove.call(this, type, fn, options);
  };
  window.__mem = () => {
    let alive = 0, holding = 0;
    for (const ref of media) {
      const el = ref.deref();
      if (!el) { media.delete(ref); continue; }
      alive++;
      // NETWORK_EMPTY: no resource and no player behind the element.
      if (el.networkState !== 0 || el.getAttribute('src') || el.srcObject) holding++;
    }
    let audio = 0;
    for (const ref of state.audio) {
      const c = ref.deref();
      if (!c || c.state === 'closed') state.audio.delete(ref);
      else audio++;
    }
    const heap = performance.memory ? performance.memory.usedJSHeapSize : null;
    return { created: state.created, alive, holding,
             inDocument: document.querySelectorAll('video, audio').length,
             sources: state.sources - state.sourcesGone, objectUrls: state.objectUrls.size,
             audio, listeners: state.listeners, heap, seeks: state.seeks,
             nodes: document.getElementsByTagName('*').length };
  };`;

const mib = (b) => (b / MiB).toFixed(1);

function line(label, m, page) {
  const parts = Object.entries(m.by)
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([name, v]) => `${name}${v.n > 1 ? `×${v.n}` : ''} ${mib(v.pss)} (anon ${mib(v.anon)})`);
  const p = page
    ? ` | page: heap ${page.heap === null ? 'n/a' : mib(page.heap)}` +
      `${page.collections ? ` (after ${page.collections} collections)` : ''}, media alive ${page.alive}` +
      ` holding ${page.holding} in document ${page.inDocument} (made ${page.created}),` +
      ` sources ${page.sources}, object URLs ${page.objectUrls}, audio contexts ${page.audio},` +
      ` listeners ${page.listeners}, nodes ${page.nodes}`
    : '';
  console.log(`${label.padEnd(16)} total ${mib(m.total).padStart(6)} MiB: ${parts.join(', ')}${p}`);
}

async function sample(program, label) {
  const page = await program.run('return window.__mem && window.__mem()').catch(() => null);
  if (page && page.heap === null) Object.assign(page, collectedHeap());
  const m = memory(program.home);
  line(label, m, page);
  return { ...m, page };
}

function growth(label, from, to) {
  const kinds = [...new Set([...Object.keys(from.by), ...Object.keys(to.by)])].sort();
  const per = kinds.map((k) => `${k} ${mib((to.by[k]?.pss ?? 0) - (from.by[k]?.pss ?? 0))}`);
  const media = from.page && to.page ? `; media holding ${from.page.holding} → ${to.page.holding}, alive ${from.page.alive} → ${to.page.alive}` : '';
  // Shared library pages count in PSS by how many processes map them, other programs' too, so
  // the anonymous part alone is steadier when the machine runs more than this program.
  console.log(
    `${label}: total ${mib(to.total - from.total)} MiB (${per.join(', ')}); anonymous ${mib(to.anon - from.anon)} MiB${media}`,
  );
}

/** Hands paths to the running instance the way the desktop does: a second launch. */
const openPaths = (program, ...targets) =>
  new Promise((resolve) => {
    spawn(BINARY, targets, {
      env: { ...program.env, WEBKIT_INSPECTOR_SERVER: '' },
      stdio: 'ignore',
    }).on('exit', resolve);
  });

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

/** CPU of the tree over `seconds`, in % of one core; nothing talks to the page meanwhile. */
async function idleCpu(program, label, seconds = 10) {
  const pids = processTree(program.home);
  const before = pids.map(({ pid }) => cpuTicks(pid));
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const per = {};
  pids.forEach(({ pid, name }, i) => {
    per[name] = (per[name] ?? 0) + ((cpuTicks(pid) ?? 0) - (before[i] ?? 0)) / CLK_TCK;
  });
  const total = Object.values(per).reduce((a, b) => a + b, 0);
  const parts = Object.entries(per)
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([name, s]) => `${name} ${((100 * s) / wall).toFixed(2)}`);
  console.log(
    `idle CPU, ${label.padEnd(34)} ${((100 * total) / wall).toFixed(2).padStart(5)} % of a core (${parts.join(', ')}); load ${load().replace(/.*load average: /, '')}`,
  );
}

/** What the player shows, for a report of something that went wrong. */
function playerState(program) {
  return program
    .run(
      `const v = ${VIDEO};
       return { screen: document.querySelector('[data-testid="player-screen"]') ? 'player' : 'other',
                src: v && v.getAttribute('src'), t: v && v.currentTime, paused: v && v.paused,
                ready: v && v.readyState, network: v && v.networkState, error: v && v.error && v.error.code,
                text: document.body.innerText.replace(/\s+/g, ' ').slice(0, 120) };`,
    )
    .catch((err) => String(err));
}

/** Runs `step`; a time-out prints what the player shows and fails the run. */
async function onTimeout(program, label, step) {
  try {
    await step();
  } catch (e) {
    console.log(`${label}: ${e.message.split('\n')[0]}; page: ${JSON.stringify(await playerState(program))}`);
    throw e;
  }
}

/** Waits (up to `ms`) until no media element has held media for `quiet` ms. */
async function waitQuiet(program, ms = 60000, quiet = 2000) {
  const end = Date.now() + ms;
  let quietSince = Date.now();
  while (Date.now() < end) {
    const page = await program.run('return window.__mem()');
    if (page.holding > 0) quietSince = Date.now();
    else if (Date.now() - quietSince >= quiet) return;
    await sleep(250);
  }
}

/** How many thumbnails the program has stored so far. */
function thumbCount() {
  try {
    return fs.readdirSync(path.join(home, '.cache/com.quillmark.orvena-player/thumbs')).length;
  } catch {
    return 0; // none made
  }
}

async function waitThumbsSettled(ms = 180000, still = 8000) {
  const end = Date.now() + ms;
  let last = thumbCount();
  let since = Date.now();
  while (Date.now() < end && Date.now() - since < still) {
    await sleep(500);
    const now = thumbCount();
    if (now !== last) {
      last = now;
      since = Date.now();
    }
  }
  console.log(`thumbnails stored before the home screen's rest: ${last}`);
}

// --- media, kept between runs: generating a 20-minute 720p clip takes a while
const mediaDir = path.join(os.tmpdir(), 'orvena-bench-memory');
fs.mkdirSync(mediaDir, { recursive: true });
function clip(name, opts) {
  const file = path.join(mediaDir, name);
  if (!fs.existsSync(file)) {
    const partial = path.join(mediaDir, `partial-${process.pid}-${name}`);
    makeVideo(partial, opts);
    fs.renameSync(partial, file);
  }
  return file;
}

console.log(`memory benchmark: ${load()}`);
const home = makeHome();
const queueDir = path.join(home, 'Videos', 'Queue');
fs.mkdirSync(queueDir, { recursive: true });
// A few distinct clips behind many names: each name is its own file to the page and the server.
const distinct = [0, 1, 2].map((i) =>
  clip(`clip-${CLIP_SECONDS}s-${i}.mp4`, { seconds: CLIP_SECONDS + i * 0.4, size: '1280x720', rate: 25 }),
);
// A few more than needed: a video that stalls is skipped (and said so).
for (let i = 0; i <= CHANGES + 4; i++) {
  fs.linkSync(distinct[i % distinct.length], path.join(queueDir, `Clip ${String(i + 1).padStart(3, '0')}.mp4`));
}
const longDir = path.join(home, 'Long');
fs.mkdirSync(longDir);
// Six minutes of video, seeked in for as long as asked: the seeks never let it reach its end.
const longSeconds = 360;
const longClip = SKIP.has('long') ? null : path.join(longDir, 'Long.mp4');
if (longClip) {
  // Two encoded minutes, played over and over: encoding twenty minutes of 720p takes too long.
  const base = clip('long-120s.mp4', { seconds: 120, size: '1280x720', rate: 25 });
  const looped = path.join(mediaDir, `long-${longSeconds}s-concat.mp4`);
  if (!fs.existsSync(looped)) {
    const partial = path.join(mediaDir, `partial-${process.pid}-${path.basename(looped)}`);
    loopVideo(partial, base, Math.ceil(longSeconds / 120));
    fs.renameSync(partial, looped);
  }
  fs.linkSync(looped, longClip);
}

// The engine tells the page nothing of its JavaScript heap. Its collector logs the heap it leaves
// after each collection on the program's standard error; the figure is the sum over the tree's
// heaps, as of each one's last collection.
const engineLog = path.join(home, 'engine.log');
function collectedHeap() {
  const heaps = new Map();
  let collections = 0;
  const text = fs.existsSync(engineLog) ? fs.readFileSync(engineLog, 'utf8') : '';
  for (const m of text.matchAll(/\[GC<(0x[0-9a-f]+)>: .*=> (\d+)kb, .*END\]/g)) {
    heaps.set(m[1], Number(m[2]) * 1024);
    collections++;
  }
  if (collections === 0) return { heap: null };
  return { heap: [...heaps.values()].reduce((a, b) => a + b, 0), collections };
}

const program = await launch({ home, env: { JSC_logGC: '1' }, stderr: fs.openSync(engineLog, 'w') });
try {
  await program.run(WATCH_PAGE);
  await program.waitFor(`return !!document.querySelector('[data-testid="home-screen"], [data-testid="welcome"]') || document.readyState === 'complete'`);
  await sleep(3000);
  const atStart = await sample(program, 'home, started');
  // The library scan finds the clips and the home screen captures their thumbnails.
  await sleep(3000);
  await waitQuiet(program, 180000, 4000);
  console.log(`thumbnails stored: ${thumbCount()}`);
  const afterThumbs = await sample(program, 'home, thumbnails');
  growth('home: thumbnails captured', atStart, afterThumbs);

  if (!SKIP.has('queue')) await queuePhase(program).catch((e) => console.log(`queue phase ended early: ${e.message.split('\n')[0]}`));
  async function queuePhase(program) {
    console.log(`-- queue of ${CHANGES + 1} clips of ${CLIP_SECONDS} s, 720p; ${load()}`);
    await openPaths(program, queueDir);
    const samples = [];
    let lastSrc = '';
    let stalls = 0;
    for (let change = 0; change <= CHANGES; change++) {
      const label = change === 0 ? 'video 1' : `change ${change}`;
      // The new video has started and played a second.
      const playing = `const v = ${VIDEO};
         const s = v && v.getAttribute('src');
         return !!s && s !== arguments[0] && !v.paused && v.currentTime > 1 && s;`;
      let src = await program.waitFor(playing, 60000, lastSrc).catch(() => null);
      if (!src) {
        // A video that never gets going is a finding of its own; the next one is asked for.
        stalls++;
        console.log(`${label}: no progress for 60 s; page: ${JSON.stringify(await playerState(program))}`);
        await program.driver.actions().sendKeys(Key.PAGE_DOWN).perform();
        await onTimeout(program, label, async () => {
          src = await program.waitFor(playing, 120000, lastSrc);
        });
      }
      lastSrc = src;
      samples.push(await sample(program, label));
    }
    if (stalls) console.log(`queue: ${stalls} videos stalled and were skipped`);
    if (samples.length > 2) growth(`queue, first two videos`, samples[0], samples[2]);
    if (samples.length > 2) growth(`queue, ${samples.length - 3} changes after the first two`, samples[2], samples.at(-1));
  }

  if (longClip) {
    console.log(`-- one long clip, a seek every ${SEEK_EVERY_MS} ms for ${LONG_MINUTES} min after its first minute; ${load()}`);
    await openPaths(program, longClip);
    await program.waitFor(`const v = ${VIDEO}; return !!v && !v.paused && v.duration > ${longSeconds - 5};`, 60000);
    // Seeks through the page's own keys: a digit jumps to that tenth of the video.
    let seed = 7;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    // Real key presses through the driver, the way a user seeks with the keyboard.
    const seekOnce = async () => {
      const digit = String(Math.floor(rand() * 9));
      await program.driver.actions().sendKeys(digit).perform();
    };
    const seekFor = async (ms) => {
      const until = Date.now() + ms;
      let seeks = 0;
      while (Date.now() < until) {
        await sleep(SEEK_EVERY_MS);
        await seekOnce();
        seeks++;
      }
      return seeks;
    };
    await seekFor(60000);
    const first = await sample(program, 'long, 1 min');
    let last = first;
    let seeks = 0;
    for (let minute = 1; minute <= LONG_MINUTES; minute++) {
      seeks += await seekFor(60000);
      last = await sample(program, `long, ${minute + 1} min`);
      console.log(`  player: ${JSON.stringify(await playerState(program))}`);
    }
    const t = await program.run(`const v = ${VIDEO}; return v && [v.currentTime, v.paused]`);
    const done = (last.page?.seeks ?? 0) - (first.page?.seeks ?? 0);
    console.log(
      `long clip: ${seeks} seeks asked after the first minute, ${done} completed (${last.page?.seeks} in all); now at ${t && t[0].toFixed(1)} s, paused ${t && t[1]}`,
    );
    growth(`long clip, ${LONG_MINUTES} min of seeks after the first`, first, last);
  }

  if (!SKIP.has('idle')) {
    console.log(`-- idle CPU; ${load()}`);
    // A paused video: open the first clip again, let it play, pause with the page's key.
    if (SKIP.has('queue') && SKIP.has('long')) await openPaths(program, queueDir);
    await program.waitFor(`const v = ${VIDEO}; return !!v && v.currentTime > 0.5`, 60000).catch(() => {});
    if (!(await program.run(`const v = ${VIDEO}; return !!v && v.paused`))) {
      await program.driver.actions().sendKeys('k').perform();
    }
    await program.waitFor(`const v = ${VIDEO}; return !!v && v.paused`, 10000);
    // Pointer over the bottom bar: the controls are shown.
    const bar = await program.driver.findElement({ css: '[data-testid="player-bottom-bar"]' });
    await program.driver.actions().move({ origin: bar }).perform();
    // A pointer resting on the seek bar brings up its frame preview; that loads once, and the
    // figure is for the rest after it.
    await sleep(1000);
    const preview = await program
      .waitFor(
        `const v = document.querySelector('[data-testid="seek-bar"] video');
         return !v ? 'none' : v.readyState >= 2 && 'loaded';`,
        20000,
      )
      .then((state) => state === 'loaded')
      .catch(() => false);
    await sleep(2000);
    await idleCpu(program, `paused, controls shown${preview ? ' (frame preview up)' : ''}`);
    // Pointer moved off the bars and left longer than the hide delay.
    const surface = await program.driver.findElement({ css: '[data-testid="video-surface"]' });
    await program.driver.actions().move({ origin: surface }).perform();
    await sleep(4000);
    const hidden = await program.run(
      `const b = document.querySelector('[data-testid="player-bottom-bar"]');
       return b ? getComputedStyle(b).opacity : 'none';`,
    );
    await idleCpu(program, `paused, after the hide delay (bars ${hidden === '0' ? 'hidden' : 'kept'})`);
    await program.invoke('shell:minimize');
    await program.waitWindow((w) => w.minimized, 10000).catch(() => {});
    await sleep(1000);
    await idleCpu(program, 'paused, minimised');
    await program.invoke('shell:show').catch(() => {});
    await program.invoke('shell:focus').catch(() => {});
    await program.waitWindow((w) => !w.minimized, 10000).catch(() => {});
    // Home screen: back out of the player.
    const back = await program.driver.findElement({ css: '[data-testid="player-top-bar"] button' });
    await program.driver.actions().move({ origin: back }).click().perform();
    await program.waitFor(`return !document.querySelector('[data-testid="player-screen"]')`, 10000);
    // The home screen may first capture thumbnails of the videos just played: that is work, not
    // rest. Rest is measured once the thumbnail folder has stopped growing and no element holds
    // media.
    await waitThumbsSettled();
    await waitQuiet(program);
    await sample(program, 'home, at rest');
    await idleCpu(program, 'home screen');
    await sample(program, 'home, at the end');
  }
} finally {
  await program.quit();
  fs.rmSync(home, { recursive: true, force: true });
}
