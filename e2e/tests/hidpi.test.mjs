// The program on a screen at scale 2 (GDK_SCALE=2 in the private X server): the page draws at
// device pixel ratio 2 while the window keeps the logical sizes of its design.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { launch, makeHome, programPids, sleep } from '../lib/program.mjs';

// Set HIDPI_SHOTS to a folder to keep screenshots of the screen for a look.
const SHOTS = process.env.HIDPI_SHOTS;

function shot(name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync('import', ['-silent', '-window', 'root', path.join(SHOTS, `${name}.png`)]);
}

// The program's X window's own size in screen pixels: its class is the application id, and it is
// this program's (a window of an earlier test's program may still be closing on the same screen).
function onScreen(home) {
  const [pid] = programPids(home);
  if (!pid) return null;
  let ids;
  try {
    ids = execFileSync(
      'xdotool',
      [
        'search',
        '--all',
        '--onlyvisible',
        '--pid',
        String(pid),
        '--class',
        '^com\\.quillmark\\.orvena-player$',
      ],
      {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'ignore'],
      },
    );
  } catch {
    return null; // none mapped yet
  }
  const [id] = ids.split('\n').filter(Boolean);
  const out = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  return [Number(/Width: (\d+)/.exec(out)[1]), Number(/Height: (\d+)/.exec(out)[1])];
}

async function settle(program, check, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    const w = await program.invoke('shell:window');
    const page = await program.run(
      'return { width: innerWidth, height: innerHeight, ratio: devicePixelRatio }',
    );
    last = { ...w, page, screen: onScreen(program.home) };
    if (check(last)) return last;
    await sleep(100);
  }
  throw new Error(`the window never settled: ${JSON.stringify(last)}`);
}

test('at scale 2 the page renders at ratio 2 in windows of the logical sizes of the design', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-hidpi-'));
  const video = makeVideo(path.join(dir, 'clip.mp4'), {
    seconds: 20,
    size: '640x360',
  });
  const home = makeHome();
  const program = await launch({
    home,
    args: [video],
    env: { GDK_SCALE: '2' },
  });
  try {
    await program.waitFor(
      `const v = document.querySelector('[data-testid="player-video"]');
       return v && v.readyState >= 2 && v.currentTime > 0.5`,
      30000,
    );
    // The 1920 × 1080 screen is 960 × 540 logical pixels: the 1280 × 780 window cannot fit,
    // and the window manager fits it to the screen, no smaller than its 800 × 500 minimum.
    let s = await settle(
      program,
      (x) => x.visible && x.screen?.[0] === 2 * x.page.width && x.page.width === x.width,
    );
    assert.equal(s.page.ratio, 2);
    assert.equal(s.scaleFactor, 2);
    assert.ok(
      s.width >= 800 && s.width <= 960 && s.height >= 500 && s.height <= 540,
      `${s.width} × ${s.height}`,
    );
    assert.equal(s.page.height, s.height);
    assert.deepEqual(s.screen, [2 * s.width, 2 * s.height]);
    const normal = s.screen;
    const monitors = await program.invoke('shell:monitors');
    assert.deepEqual(
      monitors.map((m) => [m.width, m.height, m.scaleFactor]),
      [[1920, 1080, 2]],
    );
    shot('hidpi-player');

    // A screenshot holds the video's own pixels, not the screen's.
    await program.driver.actions().sendKeys('s').perform();
    const folder = path.join(home, 'Pictures', 'Orvena');
    let shots = [];
    for (let end = Date.now() + 15000; Date.now() < end && shots.length === 0; await sleep(200)) {
      shots = fs.existsSync(folder) ? fs.readdirSync(folder).filter((n) => !n.startsWith('.')) : [];
    }
    assert.equal(shots.length, 1, 'one screenshot written');
    const png = fs.readFileSync(path.join(folder, shots[0]));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [640, 360]);

    // The mini player: 480 × 270 logical, twice that on the screen.
    await program.driver.actions().sendKeys('t').perform();
    s = await settle(
      program,
      (x) => x.page.width === 480 && x.width === 480 && x.height === 270 && x.screen?.[0] === 960,
    );
    assert.deepEqual([s.width, s.height, s.page.height, s.page.ratio], [480, 270, 270, 2]);
    assert.deepEqual(s.screen, [960, 540]);
    shot('hidpi-mini');
    await program.driver.actions().sendKeys('t').perform();
    s = await settle(
      program,
      (x) =>
        x.screen?.[0] === normal[0] && x.screen?.[1] === normal[1] && x.page.width * 2 === normal[0],
    );
    assert.equal(s.page.width * 2, normal[0]);
  } finally {
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});
