// Files people have on their disks: camcorder and broadcast transport streams, and film rips
// whose sound is DTS or another home-cinema codec in 5.1 (several subtitle tracks of a file's
// own are in tracks.test.mjs). Each clip is made here with ffmpeg,
// and ffprobe says what it holds; the figures are printed whatever the outcome.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { launch, openInRunning } from '../lib/program.mjs';

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;
const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-everyday-'));
after(() => fs.rmSync(media, { recursive: true, force: true }));

/** A clip of `seconds` with a 440 Hz tone; `video` and `audio` are ffmpeg arguments. */
function makeClip(name, { seconds, video, audio, muxer = [] }) {
  const dir = path.join(media, name.replace(/\W/g, '_'));
  fs.mkdirSync(dir);
  const file = path.join(dir, name);
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25',
      '-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000',
      '-t', String(seconds), ...video, ...audio, '-shortest', ...muxer, file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  return file;
}

const probe = (file) =>
  JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-of', 'json', '-show_format', '-show_streams', file], {
      encoding: 'utf8',
    }),
  );

/** Waits for the player's element to be on `url` with its metadata, or its error. */
const waitLoaded = (program, url) =>
  program.waitFor(
    `const v = ${VIDEO};
     if (!v || v.getAttribute('src') !== arguments[0]) return false;
     return v.error ? 'media error ' + v.error.code : v.readyState >= 2 && v.duration > 0 && 'ready';`,
    45000,
    url,
  );

const H264 = ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p'];
const HEVC = ['-c:v', 'libx265', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-x265-params', 'log-level=error'];
const AC3 = ['-c:a', 'ac3', '-ac', '2'];
const M2TS = ['-f', 'mpegts', '-mpegts_m2ts_mode', '1'];
const TS = ['-f', 'mpegts', '-mpegts_m2ts_mode', '0'];

test('transport streams with H.264 or HEVC report their length and land where a seek sends them', async () => {
  const cases = [
    ['camcorder.mts', { video: H264, audio: AC3, muxer: M2TS }, 192],
    ['bluray.m2ts', { video: H264, audio: AC3, muxer: M2TS }, 192],
    ['broadcast.mts', { video: H264, audio: AC3, muxer: TS }, 188],
    ['hevc.m2ts', { video: HEVC, audio: AC3, muxer: M2TS }, 192],
    ['hevc188.mts', { video: HEVC, audio: AC3, muxer: TS }, 188],
  ];
  const program = await launch();
  const rows = [];
  try {
    for (const [name, how, packet] of cases) {
      const file = makeClip(name, { seconds: 6, ...how });
      const info = probe(file);
      const expected = Number(info.format.duration);
      assert.equal(fs.statSync(file).size % packet, 0, `${name} is not made of ${packet}-byte packets`);
      const url = await program.invoke('register_media', { path: file });
      await openInRunning(program, file);
      const row = { name, packet, ffprobe: expected.toFixed(2) };
      const ready = await waitLoaded(program, url).catch((e) => e.message.split('\n')[0]);
      if (ready !== 'ready') {
        rows.push({ ...row, fault: ready });
        continue;
      }
      const target = 4;
      const r = await program.driver.executeAsyncScript(
        `const done = arguments[1];
         const v = ${VIDEO};
         v.pause();
         const timer = setTimeout(() => done({ duration: v.duration, error: 'seek never landed' }), 20000);
         v.addEventListener('seeked', () => {
           // The frame shown after the seek, as the engine presents it.
           const frame = () => {
             clearTimeout(timer);
             done({ duration: v.duration, landed: v.currentTime });
           };
           if (v.requestVideoFrameCallback) setTimeout(frame, 300);
           else frame();
         }, { once: true });
         v.currentTime = arguments[0];`,
        target,
      );
      const faults = [];
      if (r.error) faults.push(r.error);
      if (!(Math.abs(r.duration - expected) < 0.35)) faults.push(`duration ${r.duration}`);
      if (!(Math.abs(r.landed - target) < 0.3)) faults.push(`seek to ${target} landed at ${r.landed}`);
      rows.push({
        ...row,
        duration: r.duration?.toFixed(2),
        landed: r.landed?.toFixed(2),
        fault: faults.join('; '),
      });
    }
  } finally {
    await program.quit();
    console.log('file             packet  ffprobe  reported  seek 4 ->  result');
    for (const r of rows) {
      console.log(
        `${r.name.padEnd(16)} ${String(r.packet).padEnd(7)} ${r.ffprobe.padEnd(8)} ${String(r.duration ?? '').padEnd(9)} ${String(r.landed ?? '').padEnd(10)} ${r.fault || 'plays'}`,
      );
    }
  }
  assert.deepEqual(
    rows.filter((r) => r.fault).map((r) => `${r.name}: ${r.fault}`),
    [],
  );
});

// Sound is measured where the page can hear it: the element feeds a Web Audio analyser (this
// machine has no sound server, so nothing reaches a loudspeaker). The tone is 440 Hz at an
// eighth of full scale, down-mixed to the analyser's channels.
test('home-cinema and everyday audio codecs play with sound, in 5.1 where they carry it', async () => {
  const cases = [
    ['dts51.mkv', ['-c:a', 'dca', '-strict', '-2', '-ac', '6']],
    ['dts20.mkv', ['-c:a', 'dca', '-strict', '-2', '-ac', '2']],
    ['ac351.mkv', ['-c:a', 'ac3', '-ac', '6']],
    ['eac351.mkv', ['-c:a', 'eac3', '-ac', '6']],
    ['truehd51.mkv', ['-c:a', 'truehd', '-strict', '-2', '-ac', '6']],
    ['flac51.mkv', ['-c:a', 'flac', '-ac', '6']],
    ['opus51.mkv', ['-c:a', 'libopus', '-ac', '6', '-mapping_family', '1']],
    ['vorbis51.mkv', ['-c:a', 'libvorbis', '-ac', '6']],
    ['pcm51.mkv', ['-c:a', 'pcm_s16le', '-ac', '6']],
    ['mp3.mkv', ['-c:a', 'libmp3lame', '-ac', '2']],
    ['aac51.mkv', ['-c:a', 'aac', '-ac', '6']],
  ];
  const rows = [];
  try {
    for (const [name, audio] of cases) {
      const file = makeClip(name, { seconds: 5, video: H264, audio });
      const stream = probe(file).streams.find((s) => s.codec_type === 'audio');
      const row = { name, codec: `${stream.codec_name} ${stream.channels} ch` };
      // A program each: an element that fed an audio graph keeps it for its life.
      const program = await launch({ args: [file] });
      try {
        const url = await program.invoke('register_media', { path: file });
        const ready = await waitLoaded(program, url).catch((e) => e.message.split('\n')[0]);
        if (ready !== 'ready') {
          rows.push({ ...row, fault: ready });
          continue;
        }
        // Up to 25 s of wall time for 3 s of the video; the loudest sample heard meanwhile.
        const r = await program.driver.executeAsyncScript(
        `const done = arguments[0];
         const v = ${VIDEO};
         const ctx = new AudioContext();
         const analyser = ctx.createAnalyser();
         analyser.fftSize = 2048;
         ctx.createMediaElementSource(v).connect(analyser);
         analyser.connect(ctx.destination);
         ctx.resume();
         v.play();
         const data = new Float32Array(2048);
         let loudest = 0;
         const until = Date.now() + 25000;
         const listen = () => {
           analyser.getFloatTimeDomainData(data);
           for (const x of data) loudest = Math.max(loudest, Math.abs(x));
           if (v.currentTime >= 3 || Date.now() > until || v.error) {
             done({ t: v.currentTime, loudest, error: v.error && v.error.code });
           } else setTimeout(listen, 50);
         };
         listen();`,
        );
        const faults = [];
        if (r.error) faults.push(`media error ${r.error}`);
        if (!(r.t >= 3)) faults.push(`picture stopped at ${r.t.toFixed(2)} s`);
        if (!(r.loudest > 0.02)) faults.push(`no sound (peak ${r.loudest.toFixed(3)})`);
        rows.push({ ...row, t: r.t.toFixed(2), peak: r.loudest.toFixed(3), fault: faults.join('; ') });
      } catch (e) {
        rows.push({ ...row, fault: e.message.split('\n')[0] });
      } finally {
        await program.quit();
      }
    }
  } finally {
    console.log('file           audio (ffprobe)   reached  peak   result');
    for (const r of rows) {
      console.log(
        `${r.name.padEnd(14)} ${r.codec.padEnd(17)} ${String(r.t ?? '').padEnd(8)} ${String(r.peak ?? '').padEnd(6)} ${r.fault || 'plays with sound'}`,
      );
    }
  }
  assert.deepEqual(
    rows.filter((r) => r.fault).map((r) => `${r.name}: ${r.fault}`),
    [],
  );
});
