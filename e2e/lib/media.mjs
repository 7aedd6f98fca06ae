// Test videos made at test time with ffmpeg (never committed).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// Encoder arguments by codec name; the container follows from the file's extension.
const CODECS = {
  h264: ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac'],
  vp9: ['-c:v', 'libvpx-vp9', '-b:v', '200k', '-deadline', 'realtime', '-c:a', 'libopus'],
  theora: ['-c:v', 'libtheora', '-q:v', '6', '-c:a', 'libvorbis'],
  mpeg4: ['-c:v', 'mpeg4', '-q:v', '5', '-c:a', 'libmp3lame'],
  wmv2: ['-c:v', 'wmv2', '-b:v', '500k', '-c:a', 'wmav2'],
  flv1: ['-c:v', 'flv', '-b:v', '500k', '-c:a', 'libmp3lame', '-ar', '44100'],
  mpeg2: ['-c:v', 'mpeg2video', '-b:v', '800k', '-c:a', 'mp2'],
  // H.263 knows only a few picture sizes; CIF is the one closest to the others.
  h263: ['-c:v', 'h263', '-b:v', '400k', '-s', '352x288', '-c:a', 'aac', '-ar', '16000', '-ac', '1'],
};

// AVCHD camcorders write 192-byte transport packets in .mts files as in .m2ts; ffmpeg does that
// by itself only for .m2ts.
const MUXERS = { mts: ['-f', 'mpegts', '-mpegts_m2ts_mode', '1'] };

// `darkUntil` (seconds) fades the picture in from black at that time, for frame-choice tests.
// `dark` makes the whole picture one dark grey, for tests that look for what is drawn over it.
export function makeVideo(
  file,
  {
    seconds = 10,
    size = '320x240',
    rate = 25,
    codec = 'h264',
    darkUntil = 0,
    rotate = 0,
    dark = false,
  } = {},
) {
  const video = CODECS[codec];
  if (!video) throw new Error(`no encoder settings for ${codec}`);
  const muxer = MUXERS[file.slice(file.lastIndexOf('.') + 1).toLowerCase()] ?? [];
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', `${dark ? 'color=c=0x181818:' : 'testsrc2='}size=${size}:rate=${rate}`,
      '-f', 'lavfi', '-i', 'sine=frequency=440',
      '-t', String(seconds),
      ...(darkUntil > 0 ? ['-vf', `fade=t=in:st=${darkUntil}:d=0.2`] : []),
      ...video, '-shortest', ...muxer, file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  // A phone's portrait clip: landscape pictures and a display matrix that turns them. This
  // ffmpeg writes the matrix only when it copies the stream, not when it encodes it.
  if (rotate) {
    const landscape = `${file}.landscape${path.extname(file)}`;
    fs.renameSync(file, landscape);
    try {
      execFileSync(
        'ffmpeg',
        ['-loglevel', 'error', '-y', '-i', landscape, '-c', 'copy', '-metadata:s:v:0', `rotate=${rotate}`, file],
        { stdio: ['ignore', 'ignore', 'inherit'] },
      );
    } finally {
      fs.rmSync(landscape, { force: true });
    }
  }
  return file;
}

// A long video made quickly: `base` `times` times in a row, its streams copied, not encoded
// again. Made with the concat demuxer: the web engine seeked a copy made with -stream_loop to
// its end.
export function loopVideo(file, base, times) {
  const list = `${file}.txt`;
  fs.writeFileSync(list, `file '${base.replaceAll("'", "'\\''")}'\n`.repeat(times));
  try {
    execFileSync(
      'ffmpeg',
      ['-loglevel', 'error', '-y', '-f', 'concat', '-safe', '0', '-i', list, '-c', 'copy', file],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
  } finally {
    fs.rmSync(list, { force: true });
  }
  return file;
}

const SUB_CODECS = { mkv: 'srt', mp4: 'mov_text', m4v: 'mov_text', mov: 'mov_text', webm: 'webvtt' };

const srtTime = (s) => {
  const ms = Math.round(s * 1000);
  const p = (n, w = 2) => String(n).padStart(w, '0');
  return `${p(Math.floor(ms / 3600000))}:${p(Math.floor(ms / 60000) % 60)}:${p(Math.floor(ms / 1000) % 60)},${p(ms % 1000, 3)}`;
};

// A video carrying several audio and subtitle tracks of its own. `audio`: [{ language, title,
// frequency, codec }] (a sine tone per track, so a test can tell by ear which one plays; AAC
// unless `codec` names another encoder); `subs`: [{ language, title, forced, cues: [[start,
// end, text], …] }]. The first of each kind is the file's
// default. SubRip in Matroska, mov_text in MP4, WebVTT in WebM, unless `subCodec` names another
// (ass for Matroska).
export function makeTrackedVideo(
  file,
  { seconds = 20, size = '320x240', audio = [], subs = [], subCodec: chosenSubCodec } = {},
) {
  const ext = file.slice(file.lastIndexOf('.') + 1).toLowerCase();
  const subCodec = chosenSubCodec ?? SUB_CODECS[ext];
  if (subs.length && !subCodec) throw new Error(`no subtitle codec for .${ext}`);
  const inputs = ['-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=25`];
  const maps = ['-map', '0:v'];
  const meta = [];
  audio.forEach((a, i) => {
    inputs.push('-f', 'lavfi', '-i', `sine=frequency=${a.frequency ?? 440 * (i + 1)}`);
    maps.push('-map', `${1 + i}:a`);
    if (a.language) meta.push(`-metadata:s:a:${i}`, `language=${a.language}`);
    if (a.title) meta.push(`-metadata:s:a:${i}`, `title=${a.title}`);
    if (a.codec) meta.push(`-c:a:${i}`, a.codec);
  });
  const made = [];
  subs.forEach((s, i) => {
    const srt = `${file}.${i}.srt`;
    fs.writeFileSync(
      srt,
      s.cues.map(([a, b, text], n) => `${n + 1}\n${srtTime(a)} --> ${srtTime(b)}\n${text}\n`).join('\n'),
    );
    made.push(srt);
    inputs.push('-i', srt);
    maps.push('-map', `${1 + audio.length + i}:s`);
    if (s.language) meta.push(`-metadata:s:s:${i}`, `language=${s.language}`);
    if (s.title) meta.push(`-metadata:s:s:${i}`, `title=${s.title}`);
    if (s.forced) meta.push(`-disposition:s:${i}`, 'forced');
  });
  try {
    execFileSync(
      'ffmpeg',
      [
        '-loglevel', 'error', '-y', ...inputs, ...maps, '-t', String(seconds),
        '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac',
        ...(subs.length ? ['-c:s', subCodec] : []), ...meta, file,
      ],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
  } finally {
    for (const f of made) fs.rmSync(f, { force: true });
  }
  return file;
}

// A clip whose picture can be recognised on the screen from outside the player: the first
// `opening` seconds are one solid colour over the whole frame; after them a moving test picture
// (in grey) with a box over its middle half whose colour steps through `palette` every half
// second (unit u, from u = 0 at time 0, shows palette[u % palette.length]). Key frames come every two seconds,
// so a frame decoded from a key frame alone never shows the colour of an odd half second.
export function makeMarkedClip(
  file,
  {
    seconds = 40,
    size = '1920x1080',
    rate = 30,
    opening = 'FF8000',
    openingSeconds = 2,
    palette,
  },
) {
  const boxes = [
    `drawbox=x=0:y=0:w=iw:h=ih:t=fill:c=0x${opening}:enable='lt(t,${openingSeconds})'`,
  ];
  for (let u = openingSeconds * 2; u < seconds * 2; u++) {
    const c = palette[u % palette.length];
    boxes.push(
      `drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:t=fill:c=0x${c}:enable='between(t,${u / 2},${(u + 1) / 2 - 0.001})'`,
    );
  }
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=${rate}`,
      '-f', 'lavfi', '-i', 'sine=frequency=440',
      '-t', String(seconds),
      // A grey picture underneath, so none of its colours can be taken for a marker.
      '-vf', ['hue=s=0', ...boxes].join(','),
      '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p',
      '-g', String(rate * 2), '-keyint_min', String(rate * 2), '-sc_threshold', '0',
      '-c:a', 'aac', '-shortest', file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  return file;
}

// A phone video filmed upright: the stored picture lies turned against `rotation` (degrees
// clockwise the player must turn it), with the turn in the MP4's display matrix. Upright it is
// `size` (width x height, portrait by default) of grey with a red block in its top-left corner and
// a green one in its top-right, so every turn and mirror of it can be told apart. `phone`
// records it as today's phones do: HEVC tagged hvc1, at 30 frames a second, with AAC sound.
export function makeTurnedClip(
  file,
  rotation,
  { seconds = 30, size = '360x640', phone = false } = {},
) {
  const [w, h] = size.split('x').map(Number);
  const lay = { 90: 'transpose=cclock', 180: 'hflip,vflip', 270: 'transpose=clock' }[rotation];
  if (!lay) throw new Error(`no turn of ${rotation} degrees`);
  const stored = `${file}.stored.mp4`;
  try {
    execFileSync(
      'ffmpeg',
      [
        '-loglevel', 'error', '-y',
        '-f', 'lavfi', '-i', `color=c=0x404040:size=${size}:rate=30`,
        ...(phone ? ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'] : []),
        '-t', String(seconds),
        '-vf', [
          `drawbox=x=0:y=0:w=${w / 3}:h=${h / 4}:t=fill:c=0xFF0000`,
          `drawbox=x=${(2 * w) / 3}:y=0:w=${w / 3}:h=${h / 4}:t=fill:c=0x00FF00`,
          lay,
        ].join(','),
        ...(phone
          ? ['-c:v', 'libx265', '-preset', 'ultrafast', '-x265-params', 'log-level=error']
          : ['-c:v', 'libx264', '-preset', 'ultrafast']),
        ...(phone ? ['-tag:v', 'hvc1', '-c:a', 'aac', '-ac', '2', '-shortest'] : []),
        '-pix_fmt', 'yuv420p', '-g', '30', stored,
      ],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
    // This ffmpeg's muxer takes the "rotate" tag as the counter-clockwise turn of the matrix.
    execFileSync(
      'ffmpeg',
      [
        '-loglevel', 'error', '-y', '-i', stored, '-c', 'copy',
        '-metadata:s:v:0', `rotate=${(360 - rotation) % 360}`, file,
      ],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
  } finally {
    fs.rmSync(stored, { force: true });
  }
  return file;
}
