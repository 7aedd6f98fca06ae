import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { By, Key } from 'selenium-webdriver';
import { launch, makeHome, openInRunning, sleep } from '../lib/program.mjs';

// Set PLAYER_SHOTS to a folder to keep screenshots of the layouts for a look.
const SHOTS = process.env.PLAYER_SHOTS;

function shot(name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync('import', ['-window', 'root', path.join(SHOTS, `${name}.png`)]);
}

function makeVideos(dir) {
  const first = makeVideo(path.join(dir, 'Episode 1.mp4'), { seconds: 30, size: '640x360' });
  // Siblings, so the folder becomes the playlist.
  for (const n of [2, 10]) fs.copyFileSync(first, path.join(dir, `Episode ${n}.mp4`));
  return first;
}

async function key(program, k) {
  await program.driver.actions().sendKeys(k).perform();
}

/** Moves the pointer over the video so the overlays show for the next moments. */
async function wakeOverlays(program, x = 300, y = 300) {
  const surface = await program.driver.findElement(By.css('[data-testid="video-surface"]'));
  await program.driver.actions().move({ origin: surface, x: -x / 10, y: -y / 10 }).perform();
  await program.driver.actions().move({ origin: surface, x: 0, y: 0 }).perform();
}

test('player screen: layouts, F/Escape fullscreen and the T mini player', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-player-'));
  const video = makeVideos(dir);
  const home = makeHome();
  const program = await launch({ home, args: [video] });
  try {
    await program.waitFor(`return !!document.querySelector('[data-testid="player-screen"]')`, 20000);
    // Opening a video starts it (autoplay is allowed in the web view). Pressing play
    // here could land on the surface as the overlays hide and pause it again.
    await program
      .waitFor(
        `const v = document.querySelector('[data-testid="player-video"]');
         return v && v.readyState >= 2 && v.currentTime > 1 && getComputedStyle(v).opacity === '1'`,
        30000,
      )
      .catch(async (e) => {
        const state = await program.run(`const v = document.querySelector('[data-testid="player-video"]');
          return v && { src: v.getAttribute('src'), ready: v.readyState, net: v.networkState,
            paused: v.paused, t: v.currentTime, error: v.error && v.error.code,
            opacity: getComputedStyle(v).opacity }`);
        throw new Error(`${e.message}\nvideo: ${JSON.stringify(state)}`);
      });
    await wakeOverlays(program);
    await sleep(400);
    shot('1-normal');

    // The playlist panel, through its control-bar button.
    await wakeOverlays(program);
    await program.driver.findElement(By.css('button[aria-label="Playlist (Q)"]')).click();
    await program.waitFor(`return !!document.querySelector('[data-testid="playlist-panel"]')`);
    const rows = await program.run(
      `return [...document.querySelectorAll('[data-testid="playlist-panel"] [role="option"]')].map((r) => r.textContent)`,
    );
    assert.equal(rows.length, 3);
    assert.match(rows[0], /Episode 1/);
    assert.match(rows[2], /Episode 10/);
    await wakeOverlays(program);
    await sleep(600);
    shot('2-playlist');

    // F enters fullscreen, Escape leaves it.
    await key(program, 'f');
    await program.waitWindow((w) => w.fullscreen);
    await wakeOverlays(program);
    await sleep(600);
    shot('3-fullscreen');
    await key(program, Key.ESCAPE);
    await program.waitWindow((w) => !w.fullscreen);

    // T makes the 480 x 270 always-on-top mini player; T again restores the window.
    await key(program, 't');
    const mini = await program.waitWindow((w) => w.width === 480 && w.height === 270 && w.alwaysOnTop);
    assert.equal(mini.fullscreen, false);
    assert.equal(
      await program.run(`return !!document.querySelector('[data-testid="playlist-panel"]')`),
      false,
      'the playlist panel stays out of the mini player',
    );
    await wakeOverlays(program, 100, 100);
    await sleep(600);
    shot('4-mini');
    await key(program, 't');
    const restored = await program.waitWindow((w) => w.width === 1280 && w.height === 780 && !w.alwaysOnTop);
    assert.equal(restored.fullscreen, false);
  } finally {
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});

// How the named video came on screen, read from the engine's computed styles once its picture
// is shown: the player screen's animation and the video's opacity transition.
function entranceOf(program, name) {
  return program.waitFor(
    `const v = document.querySelector('[data-testid="player-video"]');
     const frame = document.querySelector('[data-testid="player-frame"]');
     const bar = document.querySelector('[data-testid="player-top-bar"]');
     if (!v || !frame || !bar || !bar.textContent.includes(arguments[0])) return null;
     if (v.readyState < 1 || !v.className.includes('opacity-100')) return null;
     const f = getComputedStyle(frame);
     return { screen: f.animationName === 'none' ? 'none' : f.animationDuration,
              picture: getComputedStyle(v).transitionDuration };`,
    30000,
    name,
  );
}

const nextKey = (program) =>
  program.driver.actions().keyDown(Key.SHIFT).sendKeys('n').keyUp(Key.SHIFT).perform();

test('entrance: a video handed in from outside shows at once, one chosen in the window fades briefly', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-entrance-'));
  const first = makeVideos(dir);
  const home = makeHome();
  const program = await launch({ home, args: [first] });
  try {
    assert.deepEqual(await entranceOf(program, 'Episode 1.mp4'), { screen: 'none', picture: '0s' });
    await nextKey(program);
    // The screen is already there; only the picture of the chosen video fades.
    assert.deepEqual(await entranceOf(program, 'Episode 2.mp4'), {
      screen: 'none',
      picture: '0.15s',
    });
    await openInRunning(program, path.join(dir, 'Episode 10.mp4'));
    assert.deepEqual(await entranceOf(program, 'Episode 10.mp4'), {
      screen: 'none',
      picture: '0s',
    });
  } finally {
    await program.quit();
  }

  // GTK's animations off: the web view reports reduced motion, and nothing fades.
  const still = makeHome();
  fs.mkdirSync(path.join(still, '.config/gtk-3.0'), { recursive: true });
  fs.writeFileSync(
    path.join(still, '.config/gtk-3.0/settings.ini'),
    '[Settings]\ngtk-enable-animations=false\n',
  );
  const calm = await launch({ home: still, args: [first] });
  try {
    await entranceOf(calm, 'Episode 1.mp4');
    assert.equal(await calm.run(`return matchMedia('(prefers-reduced-motion: reduce)').matches`), true);
    await nextKey(calm);
    const chosen = await entranceOf(calm, 'Episode 2.mp4');
    assert.ok(parseFloat(chosen.picture) <= 0.00001, `picture fade ${chosen.picture}`);
  } finally {
    await calm.quit();
    for (const d of [dir, home, still]) fs.rmSync(d, { recursive: true, force: true });
  }
});
