// Playback on the real program: media from the loopback server, resume across
// runs, a folder queue that advances by itself, and screenshots on disk.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { dataFolder, launch, makeHome, sleep, windowsNamed } from '../lib/program.mjs';

const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-player-media-'));

function makeVideo(file, seconds) {
  execFileSync(
    'ffmpeg',
    [
      ...['-hide_banner', '-loglevel', 'error', '-y'],
      ...['-f', 'lavfi', '-i', `testsrc2=size=320x240:rate=25:duration=${seconds}`],
      ...['-f', 'lavfi', '-i', `sine=frequency=440:duration=${seconds}`],
      ...['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p'],
      ...['-c:a', 'aac', '-shortest', file],
    ],
    { stdio: 'inherit' },
  );
  return file;
}

let long;
let show;
before(() => {
  long = makeVideo(path.join(media, 'clip.final.mp4'), 60);
  show = path.join(media, 'Show');
  fs.mkdirSync(show);
  // Created out of order, so a plain name sort would put Ep10 before Ep2.
  for (const name of ['Ep10.mp4', 'Ep2.mp4', 'Ep1.mp4']) makeVideo(path.join(show, name), 2);
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

/** The player's element state, or null while there is none. */
function videoState(program) {
  return program.run(`const v = ${VIDEO};
    return v && { src: v.getAttribute('src') || '', t: v.currentTime, d: v.duration,
                  paused: v.paused, ended: v.ended, ready: v.readyState,
                  error: v.error && v.error.code };`);
}

async function waitPlayingPast(program, seconds, ms = 30000) {
  return program.waitFor(
    `const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > ${seconds} && v.currentTime;`,
    ms,
  );
}

const pageText = (program) => program.run('return document.body.innerText');

test('a video given on the command line plays from the media server', async () => {
  const program = await launch({ args: [long] });
  try {
    await waitPlayingPast(program, 1);
    const v = await videoState(program);
    assert.match(v.src, /^http:\/\/127\.0\.0\.1:\d+\/[^/]+\/[0-9a-f]{16}$/);
    assert.equal(v.error, null);
    assert.ok(windowsNamed('clip.final.mp4').length > 0, 'window title is the file name');
  } finally {
    await program.quit();
  }
});

test('a video paused at 30 s resumes there on the next start, with the toast', async () => {
  const home = makeHome();
  let program = await launch({ home, args: [long] });
  try {
    await waitPlayingPast(program, 0.5);
    await program.run(`${VIDEO}.currentTime = 30;`);
    await program.waitFor(`const v = ${VIDEO}; return !v.seeking && v.currentTime >= 30;`);
    // Space is the player's play/pause key.
    await program.driver.actions().sendKeys(Key.SPACE).perform();
    await program.waitFor(`return ${VIDEO}.paused;`);
    // The document is written 600 ms after the change; progress is kept under the path key
    // (slashes as backslashes, letter case kept).
    const stateFile = path.join(dataFolder(home), 'state.json');
    const key = long.replace(/\//g, '\\');
    const deadline = Date.now() + 10000;
    let saved;
    while (Date.now() < deadline) {
      try {
        saved = JSON.parse(fs.readFileSync(stateFile, 'utf8')).progress?.[key];
      } catch {
        saved = undefined;
      }
      if (saved) break;
      await sleep(200);
    }
    assert.ok(saved, 'resume position written to state.json');
    assert.ok(saved.pos >= 30 && saved.pos < 31, `saved at ${saved.pos}`);
    assert.ok(Math.abs(saved.dur - 60) < 0.5, `duration ${saved.dur}`);
  } finally {
    await program.quit();
  }

  program = await launch({ home, args: [long] });
  try {
    const t = await waitPlayingPast(program, 29.5);
    assert.ok(t < 40, `resumed at ${t}`);
    await program.waitFor(
      `return document.body.innerText.includes('Resumed at 0:30') && document.body.innerText;`,
    );
    assert.match(await pageText(program), /Start over/);
  } finally {
    await program.quit();
  }
});

test('a folder of episodes plays in natural order and advances at the end', async () => {
  const program = await launch({ args: [show] });
  try {
    const titles = [];
    const deadline = Date.now() + 45000;
    while (Date.now() < deadline && titles.length < 3) {
      for (const name of ['Ep1.mp4', 'Ep2.mp4', 'Ep10.mp4']) {
        if (titles.at(-1) !== name && windowsNamed(name).length > 0) titles.push(name);
      }
      await sleep(100);
    }
    assert.deepEqual(titles, ['Ep1.mp4', 'Ep2.mp4', 'Ep10.mp4']);
    // Repeat is off: the last episode ends paused and stays on the player.
    let v;
    for (const end = Date.now() + 30000; Date.now() < end; await sleep(250)) {
      v = await videoState(program);
      if (v?.ended && v.paused) break;
    }
    assert.ok(v?.ended && v.paused, `the last episode ended paused: ${JSON.stringify(v)}`);
    assert.ok(windowsNamed('Ep10.mp4').length > 0);
  } finally {
    await program.quit();
  }
});

// 70 CJK characters: 210 bytes, a name whose screenshot name stays under the 255-byte limit
// while a temporary name made by adding to it would not.
const CJK_STEM = '映'.repeat(70);

for (const [what, stem] of [
  ['', 'clip.final'],
  [' (a name of 210 bytes)', CJK_STEM],
]) {
  test(`S writes the current frame as a PNG named after the video into Pictures/Orvena${what}`, async () => {
    const file = stem === 'clip.final' ? long : makeVideo(path.join(media, `${stem}.mp4`), 10);
    const program = await launch({ args: [file] });
    try {
      await waitPlayingPast(program, 1);
      await program.driver.actions().sendKeys('s').perform();
      const folder = path.join(program.home, 'Pictures', 'Orvena');
      const deadline = Date.now() + 15000;
      let shots = [];
      while (Date.now() < deadline && shots.length === 0) {
        // A hidden name is the durable write's temporary file, not yet the screenshot.
        shots = fs.existsSync(folder) ? fs.readdirSync(folder).filter((n) => !n.startsWith('.')) : [];
        if (shots.length === 0) await sleep(200);
      }
      assert.equal(shots.length, 1, 'one screenshot written');
      const escaped = stem.replace(/[.]/g, '\\.');
      assert.match(shots[0], new RegExp(`^${escaped}_0-\\d\\d_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.png$`));
      const png = fs.readFileSync(path.join(folder, shots[0]));
      assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      // Width and height from the IHDR chunk: the video's own size.
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [320, 240]);
      await program.waitFor(`return document.body.innerText.includes('Show in folder');`);
      assert.deepEqual(fs.readdirSync(folder).filter((n) => n.startsWith('.')), [], 'no temporary file left');
    } finally {
      await program.quit();
    }
  });
}
