// Which of a video's own tracks to use, and how to name them: pure rules over
// plain records, so the store and the views share one answer.
import type { Lang } from '../i18n';
import type { SubtitleTrack } from '../subtitles/types';
import { trackForced, trackInLanguage } from '../subtitles/tracks';
import { FORCED_ONLY, SAME_AS_INTERFACE, languageMatches } from './languages';
import type { TrackChoice } from './types';

/** What a track inside the video file says about itself. */
export interface TrackFacts {
  language: string;
  label: string;
}

/**
 * The name of a language tag in the interface language ("vi" in English is
 * "Vietnamese"), or "" for an unknown or undetermined tag.
 */
export function languageName(tag: string, lang: Lang): string {
  const clean = tag.trim();
  if (!clean || /^(und|mis|zxx|mul)$/i.test(clean)) return '';
  try {
    const name = new Intl.DisplayNames([lang], { type: 'language', fallback: 'none' }).of(clean);
    if (!name) return clean;
    // Vietnamese and several other languages name languages in lower case; a menu entry starts upper.
    return name.charAt(0).toLocaleUpperCase(lang) + name.slice(1);
  } catch {
    return clean; // not a well-formed tag: show it as the file gives it
  }
}

/**
 * Menu label of a track inside the video file: the container's title with the language name
 * after it ("Commentary (Vietnamese)"), either one alone, or `fallback` (the track's number)
 * when the file says neither.
 */
export function embeddedLabel(track: TrackFacts, lang: Lang, fallback: string): string {
  const name = languageName(track.language, lang);
  const title = track.label.trim();
  if (name && title && title.toLocaleLowerCase() !== name.toLocaleLowerCase()) {
    return `${title} (${name})`;
  }
  return name || title || fallback;
}

/** The user's language settings, as stored. */
export interface LanguageSettings {
  audioLanguage: string;
  subLanguage: string;
}

/** What the automatic track choice looks for, the interface language filled in. */
export interface TrackPreferences {
  /** The language to hear, a two-letter code. */
  audio: string;
  /** The language to read; with `forcedOnly`, the language the forced lines must be in. */
  sub: string;
  /** Subtitles stay off unless a forced track fits. */
  forcedOnly: boolean;
}

export function trackPreferences(settings: LanguageSettings, lang: Lang): TrackPreferences {
  const audio = settings.audioLanguage === SAME_AS_INTERFACE ? lang : settings.audioLanguage;
  if (settings.subLanguage === FORCED_ONLY) return { audio, sub: audio, forcedOnly: true };
  const sub = settings.subLanguage === SAME_AS_INTERFACE ? lang : settings.subLanguage;
  return { audio, sub, forcedOnly: false };
}

/**
 * The audio track to use when a video loads: the remembered one while the file
 * still has it, else the first in the preferred language, else the file's
 * default (the one the engine enabled); -1 without tracks.
 */
export function chooseAudio(
  tracks: readonly TrackFacts[],
  language: string,
  fileDefault: number,
  remembered?: number,
): number {
  if (!tracks.length) return -1;
  if (remembered !== undefined && remembered >= 0 && remembered < tracks.length) return remembered;
  const i = tracks.findIndex((t) => languageMatches(t.language, language));
  if (i >= 0) return i;
  return fileDefault >= 0 && fileDefault < tracks.length ? fileDefault : 0;
}

/** How a subtitle choice is remembered: a file by its path, a track of the video by "#" and its position. */
export function subChoiceKey(track: SubtitleTrack | undefined): string {
  if (!track) return '';
  return track.embedded !== undefined ? `#${track.embedded}` : track.path;
}

/**
 * The secondary line to show when a video loads: the remembered track while
 * the list has it and it is not the primary one; never chosen automatically.
 */
export function chooseSub2(
  tracks: readonly SubtitleTrack[],
  primary: number,
  remembered?: TrackChoice['sub2'],
): number {
  if (!remembered) return -1;
  const i = tracks.findIndex((t) => subChoiceKey(t) === remembered);
  return i >= 0 && i !== primary ? i : -1;
}

/** The secondary track after `current` when cycling: the primary one is passed over, and after the last comes off (-1). */
export function nextSub2(count: number, primary: number, current: number): number {
  for (let i = Math.max(-1, current) + 1; i < count; i++) if (i !== primary) return i;
  return -1;
}

/**
 * The subtitle track to select: the remembered one ("" meaning off) when it is in the list;
 * otherwise, with automatic subtitles on:
 * - when the audio heard (`audioLanguage`) is in the language to read, or only forced tracks
 *   are wanted, a forced track in that language or the audio's, since the rest is understood;
 * - with only forced tracks wanted and none of them fitting, none;
 * - else the first full track in the language to read, else the first full track, else the
 *   first track.
 * -1 for none.
 */
export function chooseSub(
  tracks: readonly SubtitleTrack[],
  prefs: TrackPreferences,
  auto: boolean,
  remembered?: TrackChoice['sub'],
  audioLanguage = '',
): number {
  if (remembered !== undefined) {
    if (remembered === '') return -1;
    const i = tracks.findIndex((t) => subChoiceKey(t) === remembered);
    if (i >= 0) return i;
  }
  if (!auto || !tracks.length) return -1;
  const understood = prefs.forcedOnly || languageMatches(audioLanguage, prefs.sub);
  if (understood) {
    const forced = tracks.findIndex(
      (t) =>
        trackForced(t) &&
        (trackInLanguage(t, prefs.sub) ||
          (audioLanguage !== '' && trackInLanguage(t, audioLanguage))),
    );
    if (forced >= 0 || prefs.forcedOnly) return forced;
  }
  const full = (t: SubtitleTrack) => !trackForced(t);
  const inLanguage = tracks.findIndex((t) => full(t) && trackInLanguage(t, prefs.sub));
  if (inLanguage >= 0) return inLanguage;
  const first = tracks.findIndex(full);
  return first >= 0 ? first : 0;
}
