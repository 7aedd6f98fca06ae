// Test videos made at test time with ffmpeg (never committed).
import { execFileSync } from 'node:child_process';

// `darkUntil` (seconds) fades the picture in from black at that time, for frame-choice tests.
export function makeVideo(
  file,
  { seconds = 10, size = '320x240', rate = 25, codec = 'h264', darkUntil = 0 } = {},
) {
  const video =
    codec === 'vp9'
      ? ['-c:v', 'libvpx-vp9', '-b:v', '200k', '-deadline', 'realtime', '-c:a', 'libopus']
      : ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac'];
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=${rate}`,
      '-f', 'lavfi', '-i', 'sine=frequency=440',
      '-t', String(seconds),
      ...(darkUntil > 0 ? ['-vf', `fade=t=in:st=${darkUntil}:d=0.2`] : []),
      ...video, '-shortest', file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  return file;
}
