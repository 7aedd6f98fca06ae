// Every video extension the library and the open dialog accept plays in this engine: a short
// clip of each, in a codec typical for its container, handed to the running program the way the
// desktop does, shows its first frame, seeks to its middle and reports its length. The matrix is
// printed whatever the outcome.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { launch, openInRunning } from '../lib/program.mjs';

const SECONDS = 8;
const FORMATS = [
  ['mp4', 'h264'],
  ['m4v', 'h264'],
  ['mov', 'h264'],
  ['mkv', 'h264'],
  ['webm', 'vp9'],
  ['ogv', 'theora'],
  ['avi', 'mpeg4'],
  ['wmv', 'wmv2'],
  ['flv', 'flv1'],
  ['mpg', 'mpeg2'],
  ['mpeg', 'mpeg2'],
  ['m2ts', 'mpeg2'],
  ['mts', 'mpeg2'],
  ['3gp', 'h263'],
];
const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-formats-'));
const clips = new Map();
before(() => {
  for (const [ext, codec] of FORMATS) {
    // A folder each, so that every clip is a queue of one and nothing advances by itself.
    const dir = path.join(media, ext);
    fs.mkdirSync(dir);
    clips.set(ext, makeVideo(path.join(dir, `clip.${ext}`), { seconds: SECONDS, codec }));
  }
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

// The player's element once it is on `url`: its first frame drawn (lit pixels on a canvas) and its
// duration, then, paused, a seek to the middle and where it landed.
async function check(program, url) {
  const ready = await program.waitFor(
    `const v = ${VIDEO};
     if (!v || v.getAttribute('src') !== arguments[0]) return false;
     return v.error ? 'media error ' + v.error.code : v.readyState >= 2 && v.duration > 0 && 'ready';`,
    45000,
    url,
  );
  if (ready !== 'ready') return { error: ready };
  // The engine may report a current frame a moment before its first sample can be drawn:
  // the frame is drawn again for up to 3 s until it shows.
  const lit = await program.driver.executeAsyncScript(
    `const done = arguments[0];
     const v = ${VIDEO};
     const c = document.createElement('canvas');
     c.width = 160; c.height = 120;
     const g = c.getContext('2d');
     const until = Date.now() + 3000;
     const draw = () => {
       g.clearRect(0, 0, 160, 120);
       g.drawImage(v, 0, 0, 160, 120);
       const px = g.getImageData(0, 0, 160, 120).data;
       let lit = 0;
       for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
       if (lit > 2000 || Date.now() > until) done(lit);
       else setTimeout(draw, 100);
     };
     draw();`,
  );
  return program.driver.executeAsyncScript(
    `const lit = arguments[0];
     const done = arguments[1];
     const v = ${VIDEO};
     const duration = v.duration;
     v.pause();
     const timer = setTimeout(() => done({ lit, duration, error: 'seek never landed' }), 20000);
     v.addEventListener('seeked', () => {
       clearTimeout(timer);
       done({ lit, duration, landed: v.currentTime });
     }, { once: true });
     v.currentTime = duration / 2;`,
    lit,
  );
}

test('every listed video format plays, seeks to its middle and knows its length', async () => {
  const program = await launch();
  const rows = [];
  try {
    await program.waitWindow((w) => w.visible);
    for (const [ext, codec] of FORMATS) {
      // The address the page gets for the clip: same media id, same server.
      const url = await program.invoke('register_media', { path: clips.get(ext) });
      await openInRunning(program, clips.get(ext));
      let r;
      try {
        r = await check(program, url);
      } catch (e) {
        r = { error: e.message.split('\n')[0] };
      }
      const type = (await fetch(url, { method: 'HEAD' })).headers.get('content-type') ?? '';
      const faults = [];
      if (r.error) faults.push(r.error);
      else {
        if (!(r.lit > 2000)) faults.push(`first frame blank (${r.lit} lit pixels)`);
        if (Math.abs(r.duration - SECONDS) > 0.35) faults.push(`duration ${r.duration}`);
        if (Math.abs(r.landed - r.duration / 2) > 0.5) faults.push(`seek landed at ${r.landed}`);
      }
      rows.push({
        ext,
        codec,
        type,
        result: faults.length ? faults.join('; ') : 'plays',
        duration: r.duration?.toFixed(2),
        landed: r.landed?.toFixed(2),
      });
    }
  } finally {
    await program.quit();
    console.log('extension  codec   content type sent     duration  seek->  result');
    for (const r of rows) {
      console.log(
        `${r.ext.padEnd(10)} ${r.codec.padEnd(7)} ${r.type.padEnd(21)} ${String(r.duration ?? '').padEnd(9)} ${String(r.landed ?? '').padEnd(7)} ${r.result}`,
      );
    }
  }
  assert.equal(rows.length, FORMATS.length);
  assert.deepEqual(
    rows.filter((r) => r.result !== 'plays').map((r) => `${r.ext}: ${r.result}`),
    [],
  );
});
