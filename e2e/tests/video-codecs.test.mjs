// The video codecs and containers people's files come in, each made here with ffmpeg (ffprobe
// says what it holds) and opened in the running program as a file manager opens it. Each plays:
// a picture that is not blank, its size, its length, a seek that lands; and the window keeps
// answering. The tables are printed whatever the outcome. (Sound codecs are in
// everyday-files.test.mjs, damaged files in damaged-files.test.mjs, several subtitle tracks in
// tracks.test.mjs.)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, test } from 'node:test';
import { H264, VIDEO, clipFolder, outcome, started } from '../lib/clips.mjs';
import { openInRunning } from '../lib/program.mjs';

const { makeClip, remove } = clipFolder('orvena-codecs-');
after(remove);

const probe = (file) =>
  JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-of', 'json', '-show_format', '-show_streams', file], {
      encoding: 'utf8',
    }),
  );

/** The picture's size, whether it varies (not one flat colour), and where a seek lands. */
const inspect = (program, target) =>
  program.driver.executeAsyncScript(
    `const done = arguments[1];
     const v = ${VIDEO};
     v.pause();
     const timer = setTimeout(() => done({ error: 'seek never landed' }), 20000);
     v.addEventListener('seeked', () => setTimeout(() => {
       clearTimeout(timer);
       const c = document.createElement('canvas');
       c.width = 64; c.height = 48;
       const g = c.getContext('2d');
       g.drawImage(v, 0, 0, 64, 48);
       const px = g.getImageData(0, 0, 64, 48).data;
       let sum = 0, sq = 0;
       for (let i = 0; i < px.length; i += 4) {
         const y = 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
         sum += y; sq += y * y;
       }
       const n = px.length / 4;
       done({ w: v.videoWidth, h: v.videoHeight, duration: v.duration, landed: v.currentTime,
              spread: Math.sqrt(Math.max(0, sq / n - (sum / n) ** 2)) });
     }, 300), { once: true });
     v.currentTime = arguments[0];`,
    target,
  );

const AV1 = ['-c:v', 'libaom-av1', '-cpu-used', '8', '-row-mt', '1', '-b:v', '300k'];
/** HEVC at `pixFmt`, quietly. */
const hevc = (pixFmt) => [
  ...['-c:v', 'libx265', '-preset', 'ultrafast', '-pix_fmt', pixFmt],
  ...['-x265-params', 'log-level=error'],
];

const CODEC_CASES = {
  containers: [
    ['h264.mp4', { video: H264 }],
    ['h264.mov', { video: H264 }],
    ['h264.mkv', { video: H264 }],
    ['h264.avi', { video: H264, audio: ['-c:a', 'libmp3lame'] }],
    ['h264.mts', { video: H264 }],
  ],
  modern: [
    [
      'h264-10bit.mkv',
      {
        video: ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p10le'],
      },
    ],
    ['h264-4k.mp4', { size: '3840x2160', seconds: 2, video: H264 }],
    ['hevc8.mp4', { video: [...hevc('yuv420p'), '-tag:v', 'hvc1'] }],
    ['hevc10.mkv', { video: hevc('yuv420p10le') }],
    ['av1.mkv', { seconds: 2, video: AV1 }],
    [
      'av1.webm',
      {
        seconds: 2,
        video: AV1,
        audio: ['-c:a', 'libopus'],
      },
    ],
  ],
  older: [
    [
      'vp8.webm',
      {
        video: ['-c:v', 'libvpx', '-deadline', 'realtime', '-b:v', '500k'],
        audio: ['-c:a', 'libvorbis'],
      },
    ],
    [
      'vp9.webm',
      {
        video: ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8', '-b:v', '500k'],
        audio: ['-c:a', 'libopus'],
      },
    ],
    ['mjpeg.avi', { video: ['-c:v', 'mjpeg', '-q:v', '5'], audio: ['-c:a', 'pcm_s16le'] }],
    [
      'prores.mov',
      {
        video: ['-c:v', 'prores_ks', '-profile:v', '2'],
        audio: ['-c:a', 'pcm_s16le'],
      },
    ],
    [
      'mpeg2-interlaced.mpg',
      {
        size: '720x576',
        video: ['-c:v', 'mpeg2video', '-b:v', '4M', '-flags', '+ilme+ildct', '-top', '1'],
        audio: ['-c:a', 'mp2'],
      },
    ],
  ],
};

async function playsEach(cases) {
  const program = await started();
  const rows = [];
  try {
    for (const [name, how] of cases) {
      const file = makeClip(name, how);
      const info = probe(file);
      const v = info.streams.find((s) => s.codec_type === 'video');
      const row = {
        name,
        codec: `${v.codec_name} ${v.pix_fmt} ${v.width}x${v.height}`,
        ffprobe: Number(info.format.duration),
      };
      const t0 = Date.now();
      await openInRunning(program, file);
      const seen = await outcome(program, name, 30000);
      row.after = Date.now() - t0;
      if (seen !== 'plays') {
        rows.push({
          ...row,
          fault: seen ?? 'neither playing nor an error after 30 s',
        });
        continue;
      }
      const target = Math.min(2, row.ffprobe / 2);
      const r = await inspect(program, target);
      const faults = [];
      if (r.error) faults.push(r.error);
      if (r.w !== v.width || r.h !== v.height) faults.push(`size ${r.w}x${r.h}`);
      if (!(Math.abs(r.duration - row.ffprobe) < 0.35)) faults.push(`duration ${r.duration}`);
      if (!(Math.abs(r.landed - target) < 0.3)) faults.push(`seek to ${target} at ${r.landed}`);
      if (!(r.spread > 10)) faults.push(`blank picture (spread ${r.spread?.toFixed(1)})`);
      rows.push({ ...row, ...r, fault: faults.join('; ') });
      assert.equal((await program.invoke('shell:window')).visible, true);
    }
  } finally {
    await program.quit();
    console.log(
      'file                   stream (ffprobe)                 ms to play  length  seek    result',
    );
    for (const r of rows) {
      console.log(
        `${r.name.padEnd(22)} ${r.codec.padEnd(32)} ${String(r.after ?? '').padEnd(11)} ${String(r.duration?.toFixed?.(2) ?? '').padEnd(7)} ${String(r.landed?.toFixed?.(2) ?? '').padEnd(7)} ${r.fault || 'plays'}`,
      );
    }
  }
  assert.deepEqual(
    rows.filter((r) => r.fault).map((r) => `${r.name}: ${r.fault}`),
    [],
  );
}

test('H.264 in every container: picture, size, length and seeks', () =>
  playsEach(CODEC_CASES.containers));
test('10-bit, 4K, HEVC and AV1: picture, size, length and seeks', () =>
  playsEach(CODEC_CASES.modern));
test('VP8, VP9, MJPEG, ProRes and interlaced MPEG-2: picture, size, length and seeks', () =>
  playsEach(CODEC_CASES.older));
