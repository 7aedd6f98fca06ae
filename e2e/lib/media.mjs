// Test videos made at test time with ffmpeg (never committed).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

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
export function makeVideo(
  file,
  { seconds = 10, size = '320x240', rate = 25, codec = 'h264', darkUntil = 0 } = {},
) {
  const video = CODECS[codec];
  if (!video) throw new Error(`no encoder settings for ${codec}`);
  const muxer = MUXERS[file.slice(file.lastIndexOf('.') + 1).toLowerCase()] ?? [];
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=${rate}`,
      '-f', 'lavfi', '-i', 'sine=frequency=440',
      '-t', String(seconds),
      ...(darkUntil > 0 ? ['-vf', `fade=t=in:st=${darkUntil}:d=0.2`] : []),
      ...video, '-shortest', ...muxer, file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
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
