// Benchmark: the library screen with 5,000 stored videos, and thumbnail capture throughput.
// Prints: start to the library tab painted with its first cards; captures started in the first
// 10 s; captures per minute for short 1080p H.264 clips; captures started while the player
// screen is shown. Run inside scripts/with-display.sh after a build: node bench/library.mjs
import fs from 'node:fs';
import path from 'node:path';
import { makeVideo } from '../lib/media.mjs';
import { dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';

const ENTRIES = Number(process.env.ENTRIES ?? 5000);
const CLIPS_1080 = Number(process.env.CLIPS_1080 ?? 24);
const CARD = '[data-testid="library-card"]';
const thumbsFolder = (home) => path.join(home, '.cache/com.quillmark.orvena-player/thumbs');
const jpegCount = (home) => {
  try {
    return fs.readdirSync(thumbsFolder(home)).filter((f) => f.endsWith('.jpg')).length;
  } catch {
    return 0;
  }
};

// Counts the hidden capture elements the page creates from now on: a video element that
// is still detached a moment after its creation belongs to a capture, not to a view.
const WATCH_CAPTURES = `
  if (window.__captures) return;
  window.__captures = [];
  const made = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const el = made.call(this, name, options);
    if (String(name).toLowerCase() === 'video') {
      const at = performance.timeOrigin + performance.now();
      setTimeout(() => {
        if (!el.isConnected) window.__captures.push({ at, screen: document.querySelector('[data-testid="player-screen"]') ? 'player' : 'home' });
      }, 0);
    }
    return el;
  };`;

/** A Videos folder of `n` hard links to one clip: real files, distinct paths, no disk cost. */
function linkedVideos(folder, clip, n, name) {
  for (let i = 0; i < n; i++) {
    fs.linkSync(clip, path.join(folder, `${name} ${String(i).padStart(4, '0')}.mp4`));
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

// --- for comparison: the same start with nothing stored, to the welcome panel
{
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

// --- 5,000 stored entries: start to first cards, captures in the first 10 s, player screen
{
  const home = makeHome();
  const clip = makeVideo(path.join(home, 'clip.mp4'), { seconds: 4, size: '640x360' });
  linkedVideos(path.join(home, 'Videos'), clip, ENTRIES, 'Episode');
  await storeLibrary(home, ENTRIES);

  const t0 = Date.now();
  const program = await launch({ home });
  try {
    await program.run(WATCH_CAPTURES);
    const watchedAt = Date.now() - t0;
    const painted = await program.waitFor(
      `if (!document.querySelector('${CARD}')) return null;
       return performance.timeOrigin + performance.now();`,
      60000,
    );
    const cards = await program.run(`return document.querySelectorAll('${CARD}').length`);
    await sleep(Math.max(0, t0 + 10000 - Date.now()));
    const started = await program.run(
      `return window.__captures.filter((c) => c.at <= arguments[0]).length`,
      t0 + 10000,
    );
    console.log(
      `library of ${ENTRIES} stored entries: first cards painted ${Math.round(painted - t0)} ms after launch (${cards} cards built)`,
    );
    console.log(
      `captures started in the first 10 s: ${started} (capture watch armed ${watchedAt} ms after launch); finished: ${jpegCount(home)}`,
    );

    // Open a video, scroll nothing meanwhile, and watch for captures while the player is shown.
    await program.run(`document.querySelector('${CARD}').click()`);
    await program.waitFor(`return !!document.querySelector('[data-testid="player-screen"]')`);
    const filesAtOpen = jpegCount(home);
    await sleep(8000);
    const inPlayer = await program.run(
      `return window.__captures.filter((c) => c.screen === 'player').length`,
    );
    const filesLater = jpegCount(home);
    console.log(
      `while the player screen was shown for 8 s: captures started ${inPlayer}, thumbnails stored ${filesLater - filesAtOpen} (running ones may finish)`,
    );
  } finally {
    await program.quit();
  }
}

// --- short 1080p H.264 clips: captures per minute
{
  const home = makeHome();
  const clip = makeVideo(path.join(home, 'clip.mp4'), { seconds: 5, size: '1920x1080', rate: 30 });
  linkedVideos(path.join(home, 'Videos'), clip, CLIPS_1080, 'Full HD');
  await storeLibrary(home, CLIPS_1080);

  const program = await launch({ home });
  try {
    await program.waitFor(
      `return document.querySelectorAll('${CARD}').length === ${CLIPS_1080}`,
      60000,
    );
    const t0 = Date.now();
    // Every card comes near the view once, so each one asks for its thumbnail.
    await program.run(`
      const box = document.querySelector('[data-testid="library-tab"]').parentElement;
      let y = 0;
      const step = () => { box.scrollTop = y; y += 300; if (y < box.scrollHeight + 300) setTimeout(step, 50); };
      step();`);
    const end = Date.now() + 10 * 60000;
    while (jpegCount(home) < CLIPS_1080 && Date.now() < end) await sleep(100);
    const ms = Date.now() - t0;
    const done = jpegCount(home);
    console.log(
      `1080p H.264 clips (5 s): ${done} captures in ${(ms / 1000).toFixed(1)} s = ${((done * 60000) / ms).toFixed(1)} per minute`,
    );
  } finally {
    await program.quit();
  }
}
