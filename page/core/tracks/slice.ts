import { engine } from '../engine/engine';
import { knownFacts } from '../facts/facts';
import { currentLanguage, t } from '../i18n';
import { pathKey } from '../paths';
import { withTrackChoice } from '../queue/history';
import { currentItem } from '../queue/select';
import type { MediaFacts, MediaStream } from '../shell';
import type { SubtitleTrack } from '../subtitles/types';
import type { Slice } from '../store/slice';
import { chooseAudio, embeddedLabel, trackPreferences } from './choice';
import { unplayableSound } from './sound';
import type { AudioSlice, AudioTrack } from './types';

/** Subtitle codecs whose cues are text the host can read out of the file. */
const TEXT_SUBTITLES = new Set(['subrip', 'srt', 'ass', 'ssa', 'webvtt', 'mov_text', 'text']);

/** The file's audio streams, in the container's order (the element lists them in that order). */
function audioStreams(facts: MediaFacts | null | undefined): MediaStream[] {
  return (facts?.streams ?? []).filter((f) => f.kind === 'audio');
}

/** A forced track says so after its name, in menus and dialogs alike. */
function markedLabel(label: string, forced: boolean): string {
  return forced ? t('forcedTrack', { label }) : label;
}

/** The file's text subtitle streams, in the container's order. */
export function textSubtitleStreams(facts: MediaFacts | null | undefined): MediaStream[] {
  return (facts?.streams ?? []).filter((f) => f.kind === 'subtitle' && TEXT_SUBTITLES.has(f.codec));
}

/** The open (its play token) whose unplayable sound was last reported. */
let soundWarnedFor = -1;

export const createAudioSlice: Slice<AudioSlice> = (set, get) => ({
  audioTracks: [],
  audioIndex: -1,

  selectAudio: (index) => {
    const s = get();
    const track = s.audioTracks[index];
    const item = currentItem(s);
    if (!track || !item) return;
    engine.selectAudioTrack(track.index);
    const dur = Number.isFinite(engine.duration) ? engine.duration : s.duration;
    set({
      audioIndex: index,
      progress: withTrackChoice(
        s.progress,
        pathKey(item.path),
        { audio: track.index },
        dur,
        Date.now(),
      ),
    });
    get().rechooseSubs();
  },

  embeddedTracksLoaded: () => {
    const s = get();
    const item = currentItem(s);
    if (!item) return;
    const lang = currentLanguage();
    const remembered = s.progress[pathKey(item.path)]?.tracks;
    const known = knownFacts(item.path) ?? s.facts;
    // The prober reads titles and tags as the file has them; the element's can be mangled or
    // missing, so its list is named from the prober's whenever the two agree on the count.
    const probed = audioStreams(known);
    const facts = engine.audioTracks.map((f, i) =>
      probed.length === engine.audioTracks.length
        ? {
            ...f,
            language: probed[i].language ?? f.language,
            label: probed[i].title ?? f.label,
          }
        : f,
    );
    const audioTracks: AudioTrack[] = facts.map((f, i) => ({
      index: f.index,
      language: f.language,
      label: embeddedLabel(f, lang, t('trackN', { n: i + 1 })),
    }));
    const fileDefault = facts.findIndex((f) => f.enabled);
    const rememberedAt =
      remembered?.audio === undefined
        ? undefined
        : facts.findIndex((f) => f.index === remembered.audio);
    const prefs = trackPreferences(s.settings, lang);
    const audioIndex = chooseAudio(facts, prefs.audio, fileDefault, rememberedAt);
    if (audioIndex >= 0 && !facts[audioIndex].enabled)
      engine.selectAudioTrack(facts[audioIndex].index);
    set({ audioTracks, audioIndex });
    // Said once for each time a video is opened: this runs again as facts and tracks arrive.
    const silent = unplayableSound(known, engine.audioTrackCount);
    if (silent && soundWarnedFor !== s.playToken) {
      soundWarnedFor = s.playToken;
      get().showToast(t('soundUnplayable', { codec: silent }));
    }
    // Which subtitles fit can hang on the language now heard.
    get().rechooseSubs();
    // The host reads the file's own text streams itself where it can: the engine hands over
    // the cues of its first text stream only, whichever is chosen, and leaves some out.
    const streams = textSubtitleStreams(known);
    if (streams.length > 0) {
      get().addEmbeddedSubs(
        streams.map((f, i) => ({
          id: `embedded-${i}`,
          label: markedLabel(
            embeddedLabel(
              { language: f.language ?? '', label: f.title ?? '' },
              lang,
              t('trackN', { n: i + 1 }),
            ),
            f.forced,
          ),
          path: '',
          embedded: i,
          stream: f.index,
          codec: f.codec,
          language: f.language ?? '',
          forced: f.forced,
        })),
      );
      return;
    }
    // The engine never draws cues itself; a track is read only when chosen. This runs
    // again when a track turns up late, and the one being shown must go on being read.
    const shown = s.subTracks[s.subIndex];
    const shown2 = s.subTracks[s.sub2Index];
    engine.readTextTrack(
      shown?.stream === undefined ? (shown?.embedded ?? -1) : -1,
      shown2?.stream === undefined ? (shown2?.embedded ?? -1) : -1,
    );
    const subs: SubtitleTrack[] = engine.textTracks.map((f, i) => ({
      id: `embedded-${f.index}`,
      label: embeddedLabel(f, lang, t('trackN', { n: i + 1 })),
      path: '',
      embedded: f.index,
      language: f.language,
    }));
    get().addEmbeddedSubs(subs);
  },
});
