import { engine } from '../engine/engine';
import { currentLanguage, t } from '../i18n';
import { pathKey } from '../paths';
import { withTrackChoice } from '../queue/history';
import { currentItem } from '../queue/select';
import type { SubtitleTrack } from '../subtitles/types';
import type { Slice } from '../store/slice';
import { chooseAudio, embeddedLabel } from './choice';
import type { AudioSlice, AudioTrack } from './types';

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
  },

  embeddedTracksLoaded: () => {
    const s = get();
    const item = currentItem(s);
    if (!item) return;
    const lang = currentLanguage();
    const remembered = s.progress[pathKey(item.path)]?.tracks;

    const facts = engine.audioTracks;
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
    const audioIndex = chooseAudio(facts, lang, fileDefault, rememberedAt);
    if (audioIndex >= 0 && !facts[audioIndex].enabled)
      engine.selectAudioTrack(facts[audioIndex].index);
    set({ audioTracks, audioIndex });

    // The engine never draws cues itself; a track is read only when chosen. This runs
    // again when a track turns up late, and the one being shown must go on being read.
    engine.readTextTrack(
      s.subTracks[s.subIndex]?.embedded ?? -1,
      s.subTracks[s.sub2Index]?.embedded ?? -1,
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
