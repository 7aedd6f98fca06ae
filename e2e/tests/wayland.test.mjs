// The program in a Wayland session: a real compositor (Weston, headless), no X server.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { makeVideo } from '../lib/media.mjs';
import {
  dataFolder,
  launch,
  makeHome,
  openInRunning,
  savedPlacement,
  sleep,
} from '../lib/program.mjs';
import { startWeston } from '../lib/weston.mjs';

// Set WAYLAND_SHOTS to a folder to keep the compositor's screenshots for a look.
const SHOTS = process.env.WAYLAND_SHOTS;

// The window as the host reports it, and the page's own view of its size and pixel ratio.
async function sizes(program) {
  const w = await program.invoke('shell:window');
  const page = await program.run(
    'return { width: innerWidth, height: innerHeight, ratio: devicePixelRatio }',
  );
  return { ...w, page };
}

async function waitSizes(program, check, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await sizes(program);
    if (check(last)) return last;
    await sleep(100);
  }
  throw new Error(`the window never settled: ${JSON.stringify(last)}`);
}

const key = (program, k) => program.driver.actions().sendKeys(k).perform();

async function waitPlaying(program) {
  await program.waitFor(
    `const v = document.querySelector('[data-testid="player-video"]');
     return v && v.readyState >= 2 && v.currentTime > 0.5`,
    30000,
  );
}

async function closeWindow(program) {
  await program.call('shell:close').catch(() => {});
  await program.waitExit().finally(() => program.quit());
}

test('in a Wayland session the program plays, goes fullscreen and mini, and keeps its size', async () => {
  const weston = await startWeston();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-wayland-media-'));
  const video = makeVideo(path.join(dir, 'clip.mp4'), {
    seconds: 20,
    size: '640x360',
  });
  const home = makeHome();
  let program = await launch({ home, args: [video], env: weston.env });
  try {
    await waitPlaying(program);
    let s = await waitSizes(program, (x) => x.visible && x.width === 1280);
    assert.deepEqual(
      [s.width, s.height, s.page.width, s.page.height, s.page.ratio, s.scaleFactor],
      [1280, 780, 1280, 780, 1, 1],
    );
    // The compositor cannot be asked to keep a window above others: the menu says so.
    assert.equal(s.alwaysOnTopAvailable, false);
    const surface = await program.driver.findElement(By.css('[data-testid="video-surface"]'));
    await program.driver.actions().contextClick(surface).perform();
    const entry = await program.waitFor(
      `return [...document.querySelectorAll('[role="menuitemcheckbox"]')]
         .find((e) => e.textContent.includes('Always on top')) || null`,
      10000,
    );
    assert.equal(await entry.getAttribute('aria-disabled'), 'true');
    assert.match(await entry.getAttribute('title'), /doesn’t let windows stay on top/);
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-menu.png'));
    await key(program, Key.ESCAPE);

    // Fullscreen covers the output, and leaving it gives the window back its size.
    await key(program, 'f');
    s = await waitSizes(program, (x) => x.fullscreen && x.page.width === 1920);
    assert.deepEqual([s.page.width, s.page.height], [1920, 1080]);
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-fullscreen.png'));
    await key(program, Key.ESCAPE);
    s = await waitSizes(
      program,
      (x) =>
        !x.fullscreen && x.page.width === 1280 && x.width === 1280 && x.page.height === x.height,
      8000,
    );
    assert.deepEqual([s.width, s.height, s.page.height], [1280, 780, 780]);

    // The mini player takes its 480 × 270 size; staying on top is not claimed.
    await key(program, 't');
    s = await waitSizes(program, (x) => x.page.width === 480 && x.width === 480, 8000);
    assert.deepEqual([s.width, s.height, s.alwaysOnTop], [480, 270, false]);
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-mini.png'));
    await key(program, 't');
    s = await waitSizes(program, (x) => x.page.width === 1280 && x.width === 1280, 8000);
    assert.equal(s.fullscreen, false);

    // A later launch hands its file to the running window.
    const other = path.join(dir, 'other.mp4');
    fs.copyFileSync(video, other);
    await openInRunning(program, other);
    await program.waitFor(`return document.body.innerText.includes('other.mp4')`, 20000);

    // Size and maximised state are remembered; the position is the compositor's to choose.
    // (Tracking is switched back on at once rather than when the page's timer would.)
    await program.invoke('set_window_tracking', { enabled: true });
    await program.invoke('shell:set_size', { width: 1000, height: 640 });
    await waitSizes(program, (x) => x.page.width === 1000 && x.page.height === 640);
    // The host hears of a new size only once the window has been still for a moment, and a
    // maximise within that moment would be taken for the whole change: so the normal size is
    // seen recorded first.
    await savedPlacement(home, (p) => p.width === 1000 && p.height === 640 && !p.maximized);
    await program.invoke('shell:maximize');
    await program.waitWindow((w) => w.maximized);
    await closeWindow(program);
    const saved = JSON.parse(fs.readFileSync(path.join(dataFolder(home), 'window.json'), 'utf8'));
    assert.deepEqual([saved.width, saved.height, saved.maximized], [1000, 640, true]);

    program = await launch({ home, env: weston.env });
    await program.waitWindow((w) => w.visible && w.maximized);
    // The page's own window button, named for what it does now.
    await program.waitFor(`const b = document.querySelector('button[aria-label="Restore"]');
                           if (!b) return false; b.click(); return true;`);
    s = await waitSizes(program, (x) => !x.maximized && x.page.width === 1000);
    assert.deepEqual([s.width, s.height, s.page.height], [1000, 640, 640]);
  } finally {
    await program.quit();
    await weston.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('on a Wayland output at scale 2 the page renders at ratio 2 in a window of its logical size', async () => {
  // 2720 × 1680 pixels, 1360 × 840 logical ones: room for the window's default size.
  const weston = await startWeston({ width: 1360, height: 840, scale: 2 });
  const home = makeHome();
  const program = await launch({ home, env: weston.env });
  try {
    const s = await waitSizes(program, (x) => x.visible && x.page.width === 1280);
    assert.deepEqual(
      [s.width, s.height, s.page.width, s.page.height, s.page.ratio, s.scaleFactor],
      [1280, 780, 1280, 780, 2, 2],
    );
    const monitors = await program.invoke('shell:monitors');
    assert.deepEqual(
      monitors.map((m) => [m.width, m.height, m.scaleFactor]),
      [[2720, 1680, 2]],
    );
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-scale2.png'));
  } finally {
    await program.quit();
    await weston.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
