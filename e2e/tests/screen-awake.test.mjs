// The screen is kept awake while a video plays and let go when it stops, through whatever the
// desktop offers: a compositor's idle-inhibit protocol, or a screen saver on the session bus.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { ROOT, launch, makeHome, openInRunning, sleep } from '../lib/program.mjs';
import { startSway } from '../lib/sway.mjs';

const SHOTS = process.env.AWAKE_SHOTS;
const VIDEO = '[data-testid="player-video"]';

function media() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-awake-'));
  return { dir, video: makeVideo(path.join(dir, 'clip.mp4'), { seconds: 30, size: '320x240' }) };
}

const playing = (program) =>
  program.waitFor(
    `const v = document.querySelector('${VIDEO}'); return v && !v.paused && v.currentTime > 0.5`,
    30000,
  );
const pause = (program) => program.run(`document.querySelector('${VIDEO}').pause()`);
const resume = (program) => program.run(`document.querySelector('${VIDEO}').play()`);

async function until(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`never: ${what}`);
    await sleep(100);
  }
}

// The client's own protocol trace (WAYLAND_DEBUG): inhibitors it made and on which surface,
// the surfaces it made top-level windows of, and the inhibitors it destroyed.
function readTrace(file) {
  const text = fs.readFileSync(file, 'utf8');
  const all = (re) => [...text.matchAll(re)];
  const toplevelXdg = new Set(all(/-> (xdg_surface@\d+)\.get_toplevel\(/g).map((m) => m[1]));
  const toplevels = new Set(
    all(/-> xdg_wm_base@\d+\.get_xdg_surface\(new id (xdg_surface@\d+), (wl_surface@\d+)\)/g)
      .filter((m) => toplevelXdg.has(m[1]))
      .map((m) => m[2]),
  );
  const made = all(
    /-> zwp_idle_inhibit_manager_v1@\d+\.create_inhibitor\(new id (zwp_idle_inhibitor_v1@\d+), (wl_surface@\d+)\)/g,
  ).map((m) => ({ id: m[1], surface: m[2] }));
  const destroyed = all(/-> (zwp_idle_inhibitor_v1@\d+)\.destroy\(\)/g).map((m) => m[1]);
  return { toplevels, made, destroyed };
}

test('under a compositor with the idle-inhibit protocol the window inhibits idling while playing', async () => {
  const sway = await startSway();
  const { dir, video } = media();
  const home = makeHome();
  const trace = path.join(dir, 'wayland.trace');
  const program = await launch({
    home,
    args: [video],
    env: { ...sway.env, WAYLAND_DEBUG: 'client' },
    stderr: fs.openSync(trace, 'w'),
  });
  const ours = () => sway.views().find((v) => v.app_id === 'com.quillmark.orvena-player');
  try {
    await playing(program);
    await until(() => ours()?.inhibit_idle, 'the compositor holds the screen for the window');
    let t = readTrace(trace);
    assert.equal(t.made.length, 1, JSON.stringify(t.made));
    assert.ok(t.toplevels.has(t.made[0].surface), `${t.made[0].surface} is not the window's`);
    if (SHOTS) await shot(program, 'awake-sway-playing.png');

    await pause(program);
    await until(() => ours() && !ours().inhibit_idle, 'the compositor lets the screen idle');
    t = readTrace(trace);
    assert.deepEqual(t.destroyed, [t.made[0].id]);

    // Playing again takes a new one, and closing the window lets it go.
    await resume(program);
    await until(() => ours()?.inhibit_idle, 'held again once playing again');
    await program.call('shell:close');
    await program.waitExit();
    t = readTrace(trace);
    assert.equal(t.made.length, 2);
    assert.deepEqual(
      t.destroyed,
      t.made.map((m) => m.id),
    );
  } finally {
    await program.quit();
    await sway.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('on an X11 desktop with a screen saver service the program inhibits it while playing', async () => {
  const { dir, video } = media();
  const home = makeHome();
  const program = await launch({ home });
  const saver = spawn(path.join(ROOT, 'build/orvena_screensaver_stand_in'), [], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: program.env.DBUS_SESSION_BUS_ADDRESS },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let said = '';
  saver.stdout.on('data', (d) => (said += d));
  // Ours, told apart from the engine's own request for a video with sound by its reason.
  const ourCalls = () => {
    const lines = said.split('\n');
    const cookies = new Set(
      lines.filter((l) => l.endsWith(' Playing a video')).map((l) => l.split(' ')[1]),
    );
    return lines
      .map((l) => l.split(' '))
      .filter(([what, cookie]) => cookies.has(cookie) && /inhibit/.test(what))
      .map(([what, cookie]) => `${what} ${cookie}`);
  };
  try {
    await until(() => said.includes('ready'), 'the stand-in owns its name');
    // Handed over once the page listens, as a file manager would.
    await program.waitFor(`return document.querySelector('[data-testid="home-screen"]')`);
    await openInRunning(program, video);
    await playing(program);
    const [first] = await until(() => ourCalls().length && ourCalls(), 'an Inhibit call');
    assert.match(said, /^inhibit \d+ com\.quillmark\.orvena-player Playing a video$/m);
    await pause(program);
    await until(() => ourCalls().length === 2, 'the UnInhibit after pause');
    assert.deepEqual(ourCalls(), [first, first.replace('inhibit', 'uninhibit')]);
    await resume(program);
    await until(() => ourCalls().length === 3, 'held again once playing again');
    await program.call('shell:close');
    await program.waitExit();
    await until(() => ourCalls().length === 4, 'let go when the window closed');
    assert.match(ourCalls()[3], /^uninhibit /);
  } finally {
    saver.kill();
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});

async function shot(program, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  fs.writeFileSync(path.join(SHOTS, name), await program.driver.takeScreenshot(), 'base64');
}
