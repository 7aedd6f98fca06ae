// Benchmark: the library screen with 5,000 stored videos, and the thumbnails the host makes.
// Prints: start to the library tab painted with its first cards; thumbnails per minute for a
// scanned library of distinct files, with the page's frame times meanwhile; thumbnails per minute
// for short 1080p H.264 clips; thumbnails made while the player screen is shown. Only prints,
// never fails on a slow machine. Run inside scripts/with-display.sh after a build:
//   node bench/library.mjs
// SHOTS=folder keeps a screenshot of the scanned library's grid.
// Sizes: ENTRIES (stored entries, 5000), LIBRARY_VIDEOS (scanned library, 1000), LIBRARY_SECONDS
// (its time limit, 120), CLIPS_1080 (24), PLAYER_QUEUE (videos queued when the player opens, 200).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { makeVideo } from '../lib/media.mjs';
import { dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';

const ENTRIES = Number(process.env.ENTRIES ?? 5000);
const LIBRARY_VIDEOS = Number(process.env.LIBRARY_VIDEOS ?? 1000);
const LIBRARY_SECONDS = Number(process.env.LIBRARY_SECONDS ?? 120);
const CLIPS_1080 = Number(process.env.CLIPS_1080 ?? 24);
const PLAYER_QUEUE = Number(process.env.PLAYER_QUEUE ?? 200);
// Which parts run: any of start, library, clips, player (all by default).
const PARTS = (process.env.PARTS ?? 'start,library,clips,player').split(',');
const CARD = '[data-testid="library-card"]';
const thumbsFolder = (home) => path.join(home, '.cache/com.quillmark.orvena-player/thumbs');
const jpegCount = (home) => {
  try {
    return fs.readdirSync(thumbsFolder(home)).filter((f) => f.endsWith('.jpg')).length;
  } catch {
    return 0;
  }
};
const perMinute = (n, ms) => ((n * 60000) / Math.max(ms, 1)).toFixed(1);

/** Thumbnails stored so far and when the first and last were written (epoch ms, from the files). */
function stored(home) {
  let n = 0;
  let first = Infinity;
  let last = 0;
  try {
    for (const f of fs.readdirSync(thumbsFolder(home))) {
      if (!f.endsWith('.jpg')) continue;
      n++;
      const at = fs.statSync(path.join(thumbsFolder(home), f)).mtimeMs;
      first = Math.min(first, at);
      last = Math.max(last, at);
    }
  } catch {
    // no folder yet
  }
  return { n, first, last };
}

/** The page's clock (epoch ms) when the first card was there, as seen by polling. */
const FIRST_CARD = `if (!document.querySelector('${CARD}')) return null;
  return performance.timeOrigin + performance.now();`;

/** A Videos folder of `n` hard links to `clips` in turn: real files, distinct paths, little disk. */
function linkedVideos(folder, clips, n, name) {
  for (let i = 0; i < n; i++) {
    fs.linkSync(
      clips[i % clips.length],
      path.join(folder, `${name} ${String(i).padStart(4, '0')}.mp4`),
    );
  }
}

/** Lets a first run scan the folder and store the library, then clears every thumbnail. */
async function storeLibrary(home, expected) {
  const program = await launch({ home });
  const file = path.join(dataFolder(home), 'state.json');
  try {
    const end = Date.now() + 180000;
    for (;;) {
      try {
        if (JSON.parse(fs.readFileSync(file, 'utf8')).library?.length === expected) break;
      } catch {
        // not written yet
      }
      if (Date.now() > end) throw new Error('the library was never stored');
      await sleep(200);
    }
  } finally {
    await program.quit();
  }
  const doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  doc.thumbs = {};
  fs.writeFileSync(file, JSON.stringify(doc));
  fs.rmSync(thumbsFolder(home), { recursive: true, force: true });
}

// The page's own frame clock: every requestAnimationFrame delta from the moment this runs.
const WATCH_FRAMES = `
  window.__frames = [];
  if (window.__frameWatch) return;
  window.__frameWatch = true;
  let last = 0;
  const tick = (now) => {
    if (last) window.__frames.push(now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

function frameLine(deltas) {
  if (deltas.length === 0) return 'no frames drawn';
  const s = [...deltas].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))].toFixed(1);
  return (
    `${s.length} frames, median ${at(0.5)} ms, p95 ${at(0.95)} ms, p99 ${at(0.99)} ms, ` +
    `max ${s[s.length - 1].toFixed(1)} ms, over 50 ms: ${s.filter((d) => d > 50).length}`
  );
}

// One scroll step of the library grid, down to the end and back up again, as a user browsing.
const SCROLL_STEP = `
  const box = document.querySelector('[data-testid="library-tab"]')?.parentElement;
  if (!box) return;
  const s = (window.__scroll ??= { dir: 1 });
  const max = box.scrollHeight - box.clientHeight;
  if (box.scrollTop >= max - 1) s.dir = -1;
  else if (box.scrollTop <= 0) s.dir = 1;
  box.scrollTop += s.dir * arguments[0];`;

/** Scrolls the grid every 200 ms until `until()` holds; resolves the time it took. */
async function scrollWhile(program, until, step = 400) {
  const t0 = Date.now();
  while (!until()) {
    const next = Date.now() + 200;
    await program.run(SCROLL_STEP, step);
    await sleep(Math.max(0, next - Date.now()));
  }
  return Date.now() - t0;
}

const makeClips = (home, shapes) =>
  shapes.map(([size, seconds], i) => makeVideo(path.join(home, `clip${i}.mp4`), { size, seconds }));

// --- for comparison: the same start with nothing stored, to the welcome panel
if (PARTS.includes('start')) {
  const t0 = Date.now();
  const program = await launch();
  try {
    const painted = await program.waitFor(
      `return document.querySelector('[data-testid="welcome"]') && performance.timeOrigin + performance.now()`,
      60000,
    );
    console.log(`empty library: welcome panel ${Math.round(painted - t0)} ms after launch`);
  } finally {
    await program.quit();
  }
}

// --- 5,000 stored entries: start to first cards
if (PARTS.includes('start')) {
  const home = makeHome();
  const clip = makeVideo(path.join(home, 'clip.mp4'), { seconds: 4, size: '640x360' });
  linkedVideos(path.join(home, 'Videos'), [clip], ENTRIES, 'Episode');
  await storeLibrary(home, ENTRIES);

  const t0 = Date.now();
  const program = await launch({ home });
  try {
    const painted = await program.waitFor(FIRST_CARD, 60000);
    const cards = await program.run(`return document.querySelectorAll('${CARD}').length`);
    console.log(
      `library of ${ENTRIES} stored entries: first cards painted ${Math.round(painted - t0)} ms after launch (${cards} cards built)`,
    );
  } finally {
    await program.quit();
  }
}

// --- a scanned library of distinct files: thumbnails made while the grid is scrolled
if (PARTS.includes('library')) {
  const home = makeHome();
  const clips = makeClips(home, [
    ['640x360', 8],
    ['854x480', 10],
    ['1280x720', 6],
    ['1920x1080', 4],
  ]);
  linkedVideos(path.join(home, 'Videos'), clips, LIBRARY_VIDEOS, 'Holiday');

  const launched = Date.now();
  const program = await launch({ home });
  try {
    await program.run(WATCH_FRAMES);
    const cardsAt = await program.waitFor(FIRST_CARD, 180000);
    await program.run(WATCH_FRAMES);
    const end = Date.now() + LIBRARY_SECONDS * 1000;
    await scrollWhile(program, () => jpegCount(home) >= LIBRARY_VIDEOS || Date.now() > end);
    const frames = await program.run('return window.__frames');
    const { n: done, last } = stored(home);
    const ms = last - cardsAt;
    console.log(
      `scanned library of ${LIBRARY_VIDEOS} distinct files (first cards ${Math.round(cardsAt - launched)} ms after launch): ` +
        `${done} thumbnails in ${(ms / 1000).toFixed(1)} s from the first cards = ${perMinute(done, ms)} per minute` +
        (done < LIBRARY_VIDEOS ? ` (stopped at the ${LIBRARY_SECONDS} s limit)` : ''),
    );
    console.log(`  frames while they were made, grid scrolled every 200 ms: ${frameLine(frames)}`);
    if (done >= LIBRARY_VIDEOS) {
      // The same scrolling with nothing left to make, to tell the host's work from the page's.
      await program.run(WATCH_FRAMES);
      const quietEnd = Date.now() + 10000;
      await scrollWhile(program, () => Date.now() > quietEnd);
      console.log(
        `  frames afterwards, same scrolling for 10 s: ${frameLine(await program.run('return window.__frames'))}`,
      );
      await program.run(WATCH_FRAMES);
      await sleep(5000);
      console.log(
        `  frames afterwards, 5 s without scrolling: ${frameLine(await program.run('return window.__frames'))}`,
      );
    }
    if (process.env.SHOTS) {
      fs.mkdirSync(process.env.SHOTS, { recursive: true });
      // WebDriver's own screenshot of a grid this long did not come back; the display's does.
      execFileSync('import', [
        '-window',
        'root',
        path.join(process.env.SHOTS, 'library-thumbnails.png'),
      ]);
    }
  } finally {
    await program.quit();
  }
}

// --- short 1080p H.264 clips: thumbnails per minute
if (PARTS.includes('clips')) {
  const home = makeHome();
  const clip = makeVideo(path.join(home, 'clip.mp4'), { seconds: 5, size: '1920x1080', rate: 30 });
  linkedVideos(path.join(home, 'Videos'), [clip], CLIPS_1080, 'Full HD');
  await storeLibrary(home, CLIPS_1080);

  const program = await launch({ home });
  try {
    const cardsAt = await program.waitFor(FIRST_CARD, 60000);
    // Every card comes near the view once, so each one asks for its thumbnail.
    const end = Date.now() + 10 * 60000;
    await scrollWhile(program, () => jpegCount(home) >= CLIPS_1080 || Date.now() > end, 300);
    const { n: done, first, last } = stored(home);
    const ms = last - cardsAt;
    console.log(
      `1080p H.264 clips (5 s): ${done} thumbnails in ${(ms / 1000).toFixed(2)} s from the first cards = ${perMinute(done, ms)} per minute ` +
        `(first stored ${Math.round(first - cardsAt)} ms after the first cards; first to last: ${perMinute(done - 1, last - first)} per minute)`,
    );
  } finally {
    await program.quit();
  }
}

// --- the player screen: the queue holds still while it is shown, and goes on after it
if (PARTS.includes('player')) {
  const home = makeHome();
  const clip = makeVideo(path.join(home, 'clip.mp4'), { seconds: 5, size: '1920x1080', rate: 30 });
  linkedVideos(path.join(home, 'Videos'), [clip], PLAYER_QUEUE, 'Queued');

  const program = await launch({ home });
  try {
    await program.waitFor(
      `return document.querySelectorAll('${CARD}').length >= Math.min(120, ${PLAYER_QUEUE})`,
      120000,
    );
    // Every card comes near the view once, quickly, so that most wait in the queue.
    await program.run(`
      const box = document.querySelector('[data-testid="library-tab"]').parentElement;
      return new Promise((done) => {
        const step = () => {
          box.scrollTop += 600;
          if (box.scrollTop < box.scrollHeight - box.clientHeight - 1) setTimeout(step, 30);
          else done();
        };
        step();
      });`);
    await program.run(`document.querySelector('${CARD}').click()`);
    await program.waitFor(`return !!document.querySelector('[data-testid="player-screen"]')`);
    const atOpen = jpegCount(home);
    await sleep(8000);
    const inPlayer = jpegCount(home) - atOpen;
    await program.run(
      `[...document.querySelectorAll('[data-testid="player-top-bar"] button')].find((b) => b.title === 'Back').click()`,
    );
    await program.waitFor(`return !document.querySelector('[data-testid="player-screen"]')`);
    const atHome = jpegCount(home);
    await sleep(5000);
    console.log(
      `player screen shown for 8 s with ${PLAYER_QUEUE - atOpen} of ${PLAYER_QUEUE} thumbnails still to make: ` +
        `${inPlayer} stored meanwhile (up to 2 already running may finish); ` +
        `${jpegCount(home) - atHome} more in the 5 s after going back home`,
    );
  } finally {
    await program.quit();
  }
}
