import type { Lang } from '../i18n';
import { labelForced, labelInLanguage, languageMatches } from '../tracks/languages';
import type { SubtitleTrack } from './types';

/** Extensions of the subtitle files the page reads. */
export const SUBTITLE_EXTENSIONS: readonly string[] = ['srt', 'vtt', 'ass', 'ssa'];

/** Legacy encoding the host falls back to when it cannot tell a file's encoding. */
export function fallbackEncoding(lang: Lang): string {
  return lang === 'vi' ? 'windows-1258' : 'windows-1252';
}

/** Lower-cased characters after the last dot, or "" when there is none (or it ends a folder). */
export function extensionOf(path: string): string {
  const m = /\.([^./\\]+)$/.exec(path);
  return m ? m[1].toLowerCase() : '';
}

/** A name without its last dot and what follows it (at least one character, none a dot). */
export function nameWithoutExtension(name: string): string {
  const m = /\.[^.]+$/.exec(name);
  return m ? name.slice(0, m.index) : name;
}

export function isSubtitlePath(path: string): boolean {
  return SUBTITLE_EXTENSIONS.includes(extensionOf(path));
}

/**
 * Menu label of a subtitle file found next to a video: what the file name adds
 * to the video's name (Movie.mkv with Movie.en.srt gives "en.srt"), or the
 * whole file name when it does not start with the video's name.
 */
export function trackLabel(videoName: string, subName: string): string {
  const stem = nameWithoutExtension(videoName).toLowerCase();
  if (!subName.toLowerCase().startsWith(stem)) return subName;
  // Lower-casing can lengthen a character (İ becomes i plus a dot), so count
  // the original characters that make up the matched prefix.
  let cut = 0;
  let matched = 0;
  for (const ch of subName) {
    if (matched >= stem.length) break;
    matched += ch.toLowerCase().length;
    cut += ch.length;
  }
  const label = subName.slice(cut).replace(/^[._\- ]+/, '');
  return label || subName;
}

/** Whether a track is in `language`: by its tag inside a video, by its label for a file. */
export function trackInLanguage(track: SubtitleTrack, language: string): boolean {
  if (track.embedded !== undefined) return languageMatches(track.language ?? '', language);
  return labelInLanguage(track.label, language);
}

/** Whether a track carries only the lines the audio leaves foreign: as the video says, or a file's name. */
export function trackForced(track: SubtitleTrack): boolean {
  return track.forced ?? (track.embedded === undefined && labelForced(track.label));
}

/**
 * Position of the track to select automatically: the first in `language`, else the first
 * track; -1 without tracks. A file's label must hold one of the language's codes or its
 * English name as a separate token ("vie.srt" for Vietnamese, but not "Vietsub.srt"). Files
 * come before the video's own tracks in the list, so a file wins over an embedded track of
 * the same language.
 */
export function preferredTrack(tracks: readonly SubtitleTrack[], language: string): number {
  if (!tracks.length) return -1;
  const i = tracks.findIndex((track) => trackInLanguage(track, language));
  return i < 0 ? 0 : i;
}

/** A delay in milliseconds as signed seconds with one decimal, as in "+1.5". */
export function delaySeconds(ms: number): string {
  const s = (ms / 1000).toFixed(1);
  return ms > 0 && s !== '0.0' ? `+${s}` : s === '-0.0' ? '0.0' : s;
}

/** Whether a subtitle format (an extension or the host's format name) is ASS or its SSA ancestor. */
export function isAssFormat(format: string): boolean {
  const kind = format.toLowerCase();
  return kind === 'ass' || kind === 'ssa';
}
