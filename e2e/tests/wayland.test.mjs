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

// The window's sizes once `pick` of them equals `expected`: the host's report and the page's own
// view of it arrive a moment apart, so a view taken in between is not yet the answer. Fails
// with the difference when they never agree within `ms`.
async function settleTo(program, pick, expected, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await sizes(program);
    if (JSON.stringify(pick(last)) === JSON.stringify(expected)) return last;
    await sleep(100);
  }
  assert.deepEqual(pick(last), expected, `the window never settled: ${JSON.stringify(last)}`);
  return last;
}

// Every size the window has, as the host and the page see it.
const allSizes = (x) => [x.width, x.height, x.page.width, x.page.height];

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
    const s = await settleTo(
      program,
      (x) => [x.visible, ...allSizes(x), x.page.ratio, x.scaleFactor],
      [true, 1280, 780, 1280, 780, 1, 1],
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
    await settleTo(program, (x) => [x.fullscreen, x.page.width, x.page.height], [true, 1920, 1080]);
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-fullscreen.png'));
    await key(program, Key.ESCAPE);
    await settleTo(program, (x) => [x.fullscreen, ...allSizes(x)], [false, 1280, 780, 1280, 780]);

    // The mini player takes its 480 × 270 size; staying on top is not claimed.
    await key(program, 't');
    await settleTo(program, (x) => [...allSizes(x), x.alwaysOnTop], [480, 270, 480, 270, false]);
    if (SHOTS) weston.screenshot(path.join(SHOTS, 'wayland-mini.png'));
    await key(program, 't');
    await settleTo(program, (x) => [x.fullscreen, ...allSizes(x)], [false, 1280, 780, 1280, 780]);

    // A later launch hands its file to the running window.
    const other = path.join(dir, 'other.mp4');
    fs.copyFileSync(video, other);
    await openInRunning(program, other);
    await program.waitFor(`return document.body.innerText.includes('other.mp4')`, 20000);

    // Size and maximised state are remembered; the position is the compositor's to choose.
    // (Tracking is switched back on at once rather than when the page's timer would.)
    await program.invoke('set_window_tracking', { enabled: true });
    await program.invoke('shell:set_size', { width: 1000, height: 640 });
    await settleTo(program, allSizes, [1000, 640, 1000, 640]);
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
    await settleTo(program, (x) => [x.maximized, ...allSizes(x)], [false, 1000, 640, 1000, 640]);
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
    await settleTo(
      program,
      (x) => [x.visible, ...allSizes(x), x.page.ratio, x.scaleFactor],
      [true, 1280, 780, 1280, 780, 2, 2],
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
