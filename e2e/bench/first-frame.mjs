// Benchmark: time from a path reaching the page (the "open-paths" event that a later launch
// delivers) to the first video frame presented (or playing, where frames are not called back),
// for a local 1080p H.264 file.
// Run inside scripts/with-display.sh after a build: node bench/first-frame.mjs
import { spawn } from 'node:child_process';
import path from 'node:path';
import { BINARY, launch, sleep } from '../lib/program.mjs';
import { makeVideo } from '../lib/media.mjs';

const runs = Number(process.env.RUNS ?? 5);
const program = await launch();
const file = makeVideo(path.join(program.home, 'Full HD.mp4'), { seconds: 20, size: '1920x1080', rate: 30 });
const other = makeVideo(path.join(program.home, 'Other.mp4'), { seconds: 5, size: '320x240' });
await program.waitFor(`return window.__orvena.invoke('shell:window').then(w => w.visible)`);

const arm = `window.__ff = null;
  const off = window.__orvena.listen('open-paths', () => {
    off();
    const t0 = performance.now();
    const before = document.querySelector('video')?.src;
    const watch = () => {
      const v = document.querySelector('video');
      if (!v || !v.src || v.src === before) return setTimeout(watch, 5);
      const src = v.src;
      const seen = () => {
        if (window.__ff === null && v.src === src) window.__ff = performance.now() - t0;
      };
      v.requestVideoFrameCallback(function onFrame(now, meta) {
        if (v.src !== src || meta.mediaTime < 0) return v.requestVideoFrameCallback(onFrame);
        seen();
      });
      // Without a GPU the engine's renderer never calls frame callbacks back; playing is then
      // the nearest the page can tell (first-frame-peers.mjs watches the screen itself).
      v.addEventListener('playing', seen, { once: true });
    };
    setTimeout(watch, 0);
  });`;

const secondLaunch = (target) =>
  new Promise((resolve) => {
    spawn(BINARY, [target], { env: { ...program.env, WEBKIT_INSPECTOR_SERVER: '' }, stdio: 'ignore' }).on(
      'exit',
      resolve,
    );
  });

const times = [];
for (let i = 0; i < runs; i++) {
  await secondLaunch(other); // another video in between, so every run opens the file afresh
  await sleep(1500);
  await program.run(arm);
  await secondLaunch(file);
  const ms = await program.waitFor('return window.__ff', 30000);
  times.push(Math.round(ms));
  await sleep(500);
}
await program.quit();
times.sort((a, b) => a - b);
console.log(`open-paths to first frame, 1080p H.264 (ms): median ${times[Math.floor(times.length / 2)]}, runs ${times.join(' ')}`);
