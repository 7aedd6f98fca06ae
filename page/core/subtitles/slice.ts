import { currentLanguage, t } from '../i18n';
import { baseName } from '../paths';
import { findSubtitles, readSubtitle, showOpenDialog, type SubtitleFile } from '../shell';
import {
  SUBTITLE_EXTENSIONS,
  extensionOf,
  fallbackEncoding,
  parseSubtitles,
  preferredTrack,
  trackLabel,
} from './';
import { currentItem } from '../queue/select';
import type { Slice, StoreState } from '../store/slice';
import type { Cue, SubtitleSlice, SubtitleTrack } from './types';

export const SUB_DELAY_LIMIT_MS = 30000;

const currentPath = (s: StoreState): string | undefined => currentItem(s)?.path;

// Every discovery and every selection takes a number; an answer arriving for
// anything but the latest one is dropped. Without this, pressing C twice while
// the first file is still being read could end on the track the user skipped,
// and turning subtitles off during a read would be undone when it finished.
let discoveryGen = 0;
let selectGen = 0;
/** The track the latest unfinished selection is loading, if any. */
let pendingTrack: SubtitleTrack | null = null;

// Files added by hand are added and selected strictly one after another, so
// that of several dropped together the last one that loads stays selected.
let addQueue: Promise<void> = Promise.resolve();

// "file-" ids are creation times, kept increasing so two files added within the
// same millisecond still get different ids.
let lastFileId = 0;
function nextFileId(): string {
  lastFileId = Math.max(Date.now(), lastFileId + 1);
  return `file-${lastFileId}`;
}

const isSubtitleFile = (f: unknown): f is SubtitleFile =>
  typeof f === 'object' &&
  f !== null &&
  typeof (f as SubtitleFile).path === 'string' &&
  typeof (f as SubtitleFile).name === 'string';

export const createSubtitleSlice: Slice<SubtitleSlice> = (set, get) => {
  /** The selected position, counting a selection still loading as made. */
  const effectiveIndex = (): number => {
    const s = get();
    const pending = pendingTrack ? s.subTracks.indexOf(pendingTrack) : -1;
    return pending >= 0 ? pending : s.subIndex;
  };

  const selectSub = async (index: number): Promise<void> => {
    if (index < 0) {
      selectGen++;
      pendingTrack = null;
      set({ subIndex: -1, subCues: [] });
      return;
    }
    const track = get().subTracks[index];
    if (!track) return;
    const gen = ++selectGen;
    pendingTrack = track;
    const video = currentPath(get());
    // Dropped when another selection started, the video changed, or the track
    // left the list (the per-video reset empties it).
    const stale = () =>
      gen !== selectGen || currentPath(get()) !== video || !get().subTracks.includes(track);

    let cues: Cue[];
    try {
      const text = await readSubtitle(track.path, fallbackEncoding(currentLanguage()));
      if (typeof text !== 'string') throw new Error('subtitle text missing');
      cues = parseSubtitles(text, extensionOf(track.path));
    } catch (e) {
      if (stale()) return;
      pendingTrack = null;
      console.warn('subtitle load failed', track.path, e);
      get().showToast(t('subFailed'));
      return;
    }
    if (stale()) return;
    pendingTrack = null;
    if (!cues.length) {
      get().showToast(t('subEmpty'));
      return;
    }
    // Found by identity: discovery may have put tracks in front of a file
    // that was added by hand while it was running.
    set({ subIndex: get().subTracks.indexOf(track), subCues: cues });
  };

  const addSubFile = async (given?: string): Promise<void> => {
    let path = given;
    if (path === undefined) {
      let chosen: string[] | null;
      try {
        chosen = await showOpenDialog({
          title: t('loadSubtitle'),
          multiple: false,
          directory: false,
          filters: [{ name: 'Subtitles', extensions: [...SUBTITLE_EXTENSIONS] }],
        });
      } catch (e) {
        console.warn('subtitle dialog failed', e);
        return;
      }
      path = Array.isArray(chosen) && typeof chosen[0] === 'string' ? chosen[0] : undefined;
      if (!path) return;
    }
    const track: SubtitleTrack = { id: nextFileId(), label: baseName(path), path };
    set({ subTracks: [...get().subTracks, track] });
    await selectSub(get().subTracks.indexOf(track));
  };

  return {
    subTracks: [],
    subIndex: -1,
    subCues: [],
    subDelay: 0,

    discoverSubs: async (video) => {
      const gen = ++discoveryGen;
      let found: unknown;
      try {
        found = await findSubtitles(video.path);
      } catch {
        return; // the video plays without tracks
      }
      if (gen !== discoveryGen || currentPath(get()) !== video.path) return;
      if (!Array.isArray(found)) return;
      const tracks: SubtitleTrack[] = [];
      found.forEach((f, i) => {
        if (isSubtitleFile(f)) {
          tracks.push({ id: String(i), label: trackLabel(video.name, f.name), path: f.path });
        }
      });
      // The reset left the list empty, so anything in it now was added by hand
      // while the host was searching; keep it, after the found tracks.
      const { subTracks: added, subIndex } = get();
      set({
        subTracks: [...tracks, ...added],
        subIndex: subIndex >= 0 ? subIndex + tracks.length : -1,
      });
      if (!get().settings.autoSubs || !tracks.length) return;
      if (effectiveIndex() >= 0) return; // the user already chose a file
      void selectSub(preferredTrack(tracks, currentLanguage()));
    },

    selectSub,

    cycleSub: () => {
      const tracks = get().subTracks;
      if (!tracks.length) {
        get().showToast(t('noSubs'));
        return;
      }
      const next = effectiveIndex() + 1;
      if (next >= tracks.length) {
        void selectSub(-1);
        get().showToast(t('subsOff'));
      } else {
        void selectSub(next);
        get().showToast(`${t('subtitles')}: ${tracks[next].label}`);
      }
    },

    toggleSub: () => {
      if (effectiveIndex() >= 0) {
        void selectSub(-1);
        get().showToast(t('subsOff'));
      } else if (get().subTracks.length) {
        void selectSub(0);
      } else {
        get().showToast(t('noSubs'));
      }
    },

    loadSubFile: (path) => {
      const run = addQueue.then(() => addSubFile(path));
      addQueue = run.catch(() => {});
      return run;
    },

    setSubDelay: (ms) => {
      if (!Number.isFinite(ms)) return;
      set({ subDelay: Math.min(SUB_DELAY_LIMIT_MS, Math.max(-SUB_DELAY_LIMIT_MS, ms)) });
    },
  };
};
