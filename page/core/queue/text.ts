// Small text rules shared by the engine, the flow and their toasts.
import { extensionOf, nameWithoutExtension } from '../subtitles';
import { clockText } from '../text';

export { clockText };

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

/** Whether a path names a file of one of the video types (by its extension only). */
export function isVideoPath(path: string): boolean {
  return (VIDEO_EXTENSIONS as readonly string[]).includes(extensionOf(path));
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
