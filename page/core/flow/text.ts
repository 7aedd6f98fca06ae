// Small text rules shared by the engine, the flow and their toasts.
import { nameWithoutExtension } from '../subtitles';

/** Offered by the open-file dialog; the host's scan uses the same list. */
export const VIDEO_EXTENSIONS = [
  'mp4',
  'm4v',
  'mkv',
  'webm',
  'avi',
  'mov',
  'wmv',
  'flv',
  'ogv',
  'mpg',
  'mpeg',
  '3gp',
  'mts',
  'm2ts',
] as const;

/** Seconds as m:ss, or h:mm:ss from one hour on; non-finite or negative counts as 0. */
export function clockText(seconds: number): string {
  const total = Number.isFinite(seconds) && seconds > 0 ? Math.trunc(seconds) : 0;
  const h = Math.trunc(total / 3600);
  const m = Math.trunc((total % 3600) / 60);
  const ss = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`;
}

const two = (n: number) => String(n).padStart(2, '0');

/**
 * Screenshot file name: the video's name without extension, the playback time
 * with dashes for colons, and the capture time in UTC, all joined by "_".
 * Trip.mkv at 1:02:03 captured 2024-05-06 07:08:09 UTC gives
 * Trip_1-02-03_2024-05-06-07-08-09.png.
 */
export function screenshotFileName(videoName: string, seconds: number, at: Date): string {
  const stamp = [
    at.getUTCFullYear(),
    two(at.getUTCMonth() + 1),
    two(at.getUTCDate()),
    two(at.getUTCHours()),
    two(at.getUTCMinutes()),
    two(at.getUTCSeconds()),
  ].join('-');
  return `${nameWithoutExtension(videoName)}_${clockText(seconds).replace(/:/g, '-')}_${stamp}.png`;
}
