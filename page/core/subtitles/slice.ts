import { firstFrame } from '../engine/firstFrame';
import { engine } from '../engine/engine';
import { currentLanguage, t } from '../i18n';
import { displayName, pathKey } from '../paths';
import { withTrackChoice } from '../queue/history';
import { chooseSub, chooseSub2, nextSub2, subChoiceKey, trackPreferences } from '../tracks/choice';
import type { TrackChoice } from '../tracks/types';
import {
  findSubtitles,
  readEmbeddedSubtitle,
  readSubtitle,
  showOpenDialog,
  type SubtitleFile,
} from '../shell';
import {
  SUBTITLE_EXTENSIONS,
  delaySeconds,
  extensionOf,
  fallbackEncoding,
  isAssFormat,
  parseSubtitles,
  sortByStart,
  trackLabel,
} from './';
import { currentItem } from '../queue/select';
import type { Slice, StoreState } from '../store/slice';
import { syncTiming } from './sync';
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

// Whether the user picked a track (or turned subtitles off) for the current
// video; until then the choice is the automatic one and is made again as more
// tracks become known (the files next to the video and the video's own tracks
// arrive in either order).
let userChose = false;
/** Stops following the cues of the video's own track being shown. */
let stopCueWatch: () => void = () => {};

// The secondary line keeps its own numbering and watch: its loads never drop
// the primary's, nor the other way round.
let select2Gen = 0;
let userChose2 = false;
let stopCue2Watch: () => void = () => {};
/** The video's own tracks being read for each line, -1 for none. */
let primaryEmbedded = -1;
let secondaryEmbedded = -1;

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

interface TrackText {
  cues: Cue[];
  /** The whole script of an ASS or SSA track, for the styled renderer; null for other formats. */
  script: string | null;
}

function trackText(text: string, format: string): TrackText {
  return { cues: parseSubtitles(text, format), script: isAssFormat(format) ? text : null };
}

/** A track's cues: a file as the host decodes it, or a stream of the video the host reads out. */
async function fileCues(track: SubtitleTrack, video: string | undefined): Promise<TrackText> {
  if (track.stream !== undefined) {
    if (video === undefined) throw new Error('no video');
    const read = await readEmbeddedSubtitle(video, track.stream);
    if (typeof read?.text !== 'string') throw new Error('subtitle text missing');
    // A subrip or mov_text stream comes as a script of the host's default style: plain lines
    // in the user's own style suit it better.
    const styled = isAssFormat(track.codec ?? '');
    return { ...trackText(read.text, read.format), ...(styled ? {} : { script: null }) };
  }
  const text = await readSubtitle(track.path, fallbackEncoding(currentLanguage()));
  if (typeof text !== 'string') throw new Error('subtitle text missing');
  return trackText(text, extensionOf(track.path));
}

export const createSubtitleSlice: Slice<SubtitleSlice> = (set, get) => {
  /** The selected position, counting a selection still loading as made. */
  const effectiveIndex = (): number => {
    const s = get();
    const pending = pendingTrack ? s.subTracks.indexOf(pendingTrack) : -1;
    return pending >= 0 ? pending : s.subIndex;
  };

  const readEmbedded = () => engine.readTextTrack(primaryEmbedded, secondaryEmbedded);

  /** Leaves the video's own track of the primary line unread. */
  const stopEmbedded = () => {
    stopCueWatch();
    stopCueWatch = () => {};
    primaryEmbedded = -1;
    readEmbedded();
  };

  /** Leaves the video's own track of the secondary line unread. */
  const stopEmbedded2 = () => {
    stopCue2Watch();
    stopCue2Watch = () => {};
    secondaryEmbedded = -1;
    readEmbedded();
  };

  /**
   * Follows the cues of the video's own track `n` on one line: the engine reads
   * them as playback reaches them, and every batch that arrives replaces the
   * line's cues while `track` is still the one shown there.
   */
  const followEmbedded = (
    track: SubtitleTrack,
    n: number,
    line: { index: 'subIndex' | 'sub2Index'; cues: 'subCues' | 'sub2Cues' },
  ): (() => void) => {
    const cuesNow = () => sortByStart(engine.textCues(n));
    set({ [line.index]: get().subTracks.indexOf(track), [line.cues]: cuesNow() });
    return engine.watchTextTrack(n, () => {
      const s = get();
      if (s.subTracks[s[line.index]] !== track) return;
      const cues = cuesNow();
      if (cues.length !== s[line.cues].length) set({ [line.cues]: cues });
    });
  };

  /** Shows a track of the video itself on the primary line. */
  const showEmbedded = (track: SubtitleTrack, n: number) => {
    stopCueWatch();
    primaryEmbedded = n;
    readEmbedded();
    // The engine's own cues come as plain text: nothing for the styled renderer.
    set({ subScript: null });
    stopCueWatch = followEmbedded(track, n, { index: 'subIndex', cues: 'subCues' });
  };

  /** Shows a track of the video itself on the secondary line. */
  const showEmbedded2 = (track: SubtitleTrack, n: number) => {
    stopCue2Watch();
    secondaryEmbedded = n;
    readEmbedded();
    stopCue2Watch = followEmbedded(track, n, { index: 'sub2Index', cues: 'sub2Cues' });
  };

  const select2 = async (index: number): Promise<void> => {
    const gen = ++select2Gen;
    const track = index >= 0 ? get().subTracks[index] : undefined;
    if (!track) {
      stopEmbedded2();
      set({ sub2Index: -1, sub2Cues: [] });
      return;
    }
    if (track.embedded !== undefined && track.stream === undefined) {
      showEmbedded2(track, track.embedded);
      return;
    }
    const video = currentPath(get());
    // Also dropped when the track became the primary one while it was read.
    const stale = () => {
      const s = get();
      return (
        gen !== select2Gen ||
        currentPath(s) !== video ||
        !s.subTracks.includes(track) ||
        s.subTracks[effectiveIndex()] === track
      );
    };
    let cues: Cue[];
    try {
      ({ cues } = await fileCues(track, video));
    } catch (e) {
      if (stale()) return;
      console.warn('subtitle load failed', track.path, e);
      get().showToast(t('subFailed'));
      return;
    }
    if (stale()) return;
    if (!cues.length) {
      get().showToast(t('subEmpty'));
      return;
    }
    stopEmbedded2();
    set({ sub2Index: get().subTracks.indexOf(track), sub2Cues: cues });
  };

  const select = async (index: number): Promise<void> => {
    // One track never shows on both lines: the primary takes it.
    if (index >= 0 && index === get().sub2Index) void select2(-1);
    if (index < 0) {
      selectGen++;
      pendingTrack = null;
      stopEmbedded();
      set({ subIndex: -1, subCues: [], subScript: null });
      return;
    }
    const track = get().subTracks[index];
    if (!track) return;
    if (track.embedded !== undefined && track.stream === undefined) {
      selectGen++;
      pendingTrack = null;
      showEmbedded(track, track.embedded);
      return;
    }
    const gen = ++selectGen;
    pendingTrack = track;
    const video = currentPath(get());
    // Dropped when another selection started, the video changed, or the track
    // left the list (the per-video reset empties it).
    const stale = () =>
      gen !== selectGen || currentPath(get()) !== video || !get().subTracks.includes(track);

    let read: TrackText;
    try {
      read = await fileCues(track, video);
    } catch (e) {
      if (stale()) return;
      pendingTrack = null;
      console.warn('subtitle load failed', track.path, e);
      get().showToast(t('subFailed'));
      return;
    }
    if (stale()) return;
    pendingTrack = null;
    if (!read.cues.length) {
      get().showToast(t('subEmpty'));
      return;
    }
    stopEmbedded();
    // Found by identity: discovery may have put tracks in front of a file
    // that was added by hand while it was running.
    set({ subIndex: get().subTracks.indexOf(track), subCues: read.cues, subScript: read.script });
  };

  /** The current video's remembered choices, if any. */
  const remembered = (): TrackChoice | undefined => {
    const path = currentPath(get());
    return path === undefined ? undefined : get().progress[pathKey(path)]?.tracks;
  };

  /** Keeps the user's choice for a line with the video's progress, for the next time it opens. */
  const remember = (track: SubtitleTrack | undefined, line: 'sub' | 'sub2' = 'sub') => {
    const s = get();
    const path = currentPath(s);
    // A file added by hand is gone the next time; only found and embedded tracks return.
    if (path === undefined || (track && track.id.startsWith('file-'))) return;
    const dur = Number.isFinite(engine.duration) ? engine.duration : s.duration;
    const progress = withTrackChoice(
      s.progress,
      pathKey(path),
      { [line]: subChoiceKey(track) },
      dur,
      Date.now(),
    );
    set({ progress });
  };

  /** Keeps the delay and rate with the video's progress, beside the track choice. */
  const rememberTiming = () => {
    const s = get();
    const path = currentPath(s);
    if (path === undefined) return;
    const dur = Number.isFinite(engine.duration) ? engine.duration : s.duration;
    const change = { delay: s.subDelay, scale: s.subScale };
    set({ progress: withTrackChoice(s.progress, pathKey(path), change, dur, Date.now()) });
  };

  const clampDelay = (ms: number) =>
    Math.min(SUB_DELAY_LIMIT_MS, Math.max(-SUB_DELAY_LIMIT_MS, ms));

  /** The user's pick: made at once, kept for the next time, never overruled by the automatic choice. */
  const selectSub = async (index: number): Promise<void> => {
    if (index >= 0 && !get().subTracks[index]) return;
    userChose = true;
    remember(get().subTracks[index]);
    if (index >= 0 && index === get().sub2Index) {
      userChose2 = true;
      remember(undefined, 'sub2');
    }
    await select(index);
  };

  /** The user's pick for the secondary line; the primary track is not offered. */
  const selectSub2 = async (index: number): Promise<void> => {
    if (index >= 0 && (!get().subTracks[index] || index === effectiveIndex())) return;
    userChose2 = true;
    remember(get().subTracks[index], 'sub2');
    await select2(index);
  };

  /** The remembered or automatic choice over the tracks known so far, unless the user chose. */
  const autoChoose = () => {
    if (!userChose) {
      const s = get();
      const index = chooseSub(
        s.subTracks,
        trackPreferences(s.settings, currentLanguage()),
        s.settings.autoSubs,
        remembered()?.sub,
        s.audioTracks[s.audioIndex]?.language ?? '',
      );
      if (index !== effectiveIndex()) void select(index);
    }
    autoChoose2();
  };

  /** The remembered secondary line, once its track is known, unless the user chose one. */
  const autoChoose2 = () => {
    if (userChose2) return;
    const s = get();
    const index = chooseSub2(s.subTracks, effectiveIndex(), remembered()?.sub2);
    if (index >= 0 && index !== s.sub2Index) void select2(index);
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
    const track: SubtitleTrack = { id: nextFileId(), label: displayName(path), path };
    set({ subTracks: [...get().subTracks, track] });
    await selectSub(get().subTracks.indexOf(track));
  };

  return {
    subTracks: [],
    subIndex: -1,
    subCues: [],
    subScript: null,
    sub2Index: -1,
    sub2Cues: [],
    subDelay: 0,
    subScale: 1,
    syncLine: null,
    syncMarks: [],

    discoverSubs: async (video) => {
      const gen = ++discoveryGen;
      userChose = false;
      userChose2 = false;
      stopCue2Watch();
      stopCue2Watch = () => {};
      // The timing the user settled on for this video last time (the reset just cleared it).
      const timing = remembered();
      if (timing && (timing.delay !== undefined || timing.scale !== undefined)) {
        set({
          subDelay: clampDelay(timing.delay ?? 0),
          subScale: timing.scale !== undefined && timing.scale > 0 ? timing.scale : 1,
        });
      }
      stopCueWatch();
      stopCueWatch = () => {};
      let found: unknown;
      try {
        found = await findSubtitles(video.path);
      } catch {
        return; // the video plays without tracks
      }
      await firstFrame();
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
      const { subTracks: added, subIndex, sub2Index } = get();
      set({
        subTracks: [...tracks, ...added],
        subIndex: subIndex >= 0 ? subIndex + tracks.length : -1,
        sub2Index: sub2Index >= 0 ? sub2Index + tracks.length : -1,
      });
      if (tracks.length) autoChoose();
    },

    addEmbeddedSubs: (given) => {
      const { subTracks, subIndex, sub2Index } = get();
      // The video's tracks are offered again whenever one more becomes known.
      const known = new Set(subTracks.map((track) => track.id));
      const tracks = given.filter((track) => !known.has(track.id));
      // A source loaded again has new track objects: the one shown is followed anew.
      const shown = subTracks[subIndex];
      if (
        shown?.embedded !== undefined &&
        shown.stream === undefined &&
        given.some((track) => track.id === shown.id && track.stream === undefined)
      ) {
        showEmbedded(shown, shown.embedded);
      }
      const shown2 = subTracks[sub2Index];
      if (
        shown2?.embedded !== undefined &&
        shown2.stream === undefined &&
        given.some((track) => track.id === shown2.id && track.stream === undefined)
      ) {
        showEmbedded2(shown2, shown2.embedded);
      }
      // A track the engine announced first and the host then read the file for: the host's
      // entry takes its place, and is read in full if it is on either line.
      const byId = new Map(given.map((track) => [track.id, track]));
      const better = (track: SubtitleTrack | undefined) => {
        const read = track && byId.get(track.id);
        return read && read.stream !== undefined && track.stream === undefined ? read : null;
      };
      if (subTracks.some(better)) {
        const reread = subIndex >= 0 && better(subTracks[subIndex]) !== null;
        const reread2 = sub2Index >= 0 && better(subTracks[sub2Index]) !== null;
        set({ subTracks: subTracks.map((track) => better(track) ?? track) });
        if (reread) {
          stopEmbedded();
          void select(subIndex);
        }
        if (reread2) void select2(sub2Index);
        if (tracks.length) get().addEmbeddedSubs(tracks);
        return;
      }
      if (!tracks.length) return;
      // After the files found next to the video, before any added by hand.
      let at = subTracks.findIndex((track) => track.id.startsWith('file-'));
      if (at < 0) at = subTracks.length;
      set({
        subTracks: [...subTracks.slice(0, at), ...tracks, ...subTracks.slice(at)],
        subIndex: subIndex >= at ? subIndex + tracks.length : subIndex,
        sub2Index: sub2Index >= at ? sub2Index + tracks.length : sub2Index,
      });
      autoChoose();
    },

    selectSub,
    selectSub2,

    rechooseSubs: () => {
      if (get().subTracks.length) autoChoose();
    },

    cycleSub2: () => {
      const s = get();
      if (!s.subTracks.length) {
        s.showToast(t('noSubs'));
        return;
      }
      const next = nextSub2(s.subTracks.length, effectiveIndex(), s.sub2Index);
      void selectSub2(next);
      s.showToast(next < 0 ? t('sub2Off') : `${t('sub2')}: ${s.subTracks[next].label}`);
    },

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
      userChose = true;
      const run = addQueue.then(() => addSubFile(path));
      addQueue = run.catch(() => {});
      return run;
    },

    setSubDelay: (ms) => {
      if (!Number.isFinite(ms)) return;
      set({ subDelay: clampDelay(ms) });
      rememberTiming();
    },

    resetSubTiming: () => {
      set({ subDelay: 0, subScale: 1, syncMarks: [], syncLine: null });
      rememberTiming();
    },

    startSync: (cue) => set({ syncLine: cue }),

    cancelSync: () => set({ syncLine: null }),

    markSync: () => {
      const s = get();
      const line = s.syncLine;
      const at = engine.currentTime;
      if (!line || !Number.isFinite(at)) return;
      const marks = [...s.syncMarks, { cue: line.start, at }];
      const timing = syncTiming(marks, s.subScale, SUB_DELAY_LIMIT_MS);
      if (!timing) return;
      if (!timing.ok) {
        set({ syncLine: null });
        s.showToast(t('syncTooFar'));
        return;
      }
      set({ syncLine: null, syncMarks: marks, subDelay: timing.delay, subScale: timing.scale });
      rememberTiming();
      const delay = `${delaySeconds(timing.delay)} s`;
      s.showToast(
        timing.scale === 1
          ? t('syncDone', { delay })
          : t('syncDrift', { delay, speed: (timing.scale * 100).toFixed(1) }),
      );
    },
  };
};
