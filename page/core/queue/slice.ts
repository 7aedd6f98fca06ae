import { engine } from '../engine/engine';
import { mediaUrl } from '../engine/mediaUrl';
import { recordProgress, toggleBookmarkAt, withRecentDuration, withRecentOpened } from './history';
import { shuffledCopy, sortByFolderThenName, sortByName } from './order';
import { VIDEO_EXTENSIONS, clockText, isVideoPath } from './text';
import { t } from '../i18n';
import { pathKey } from '../paths';
import { isDir, listSiblings, scanVideos, setWindowTitle, showOpenDialog } from '../shell';
import { isSubtitlePath } from '../subtitles';
import { firstFrame } from '../engine/firstFrame';
import { factsFor } from '../facts/facts';
import { perVideoReset } from '../store/perVideo';
import { currentItem } from './select';
import type { Slice, StoreState } from '../store/slice';
import type { VideoFile } from '../document/types';
import type { FlowSlice, OpenOrigin, Repeat } from './types';

/** "Previous" restarts the current video once it has played this long. */
export const PREV_RESTART_AFTER = 3;
/** The loop's B point must lie this far after A. */
export const LOOP_MIN_SPAN = 0.5;

const REPEAT_ORDER: readonly Repeat[] = ['off', 'all', 'one'];

/** The element's time, or the store's mirror of it while no element is attached. */
const currentTime = (s: StoreState): number => {
  const t = engine.currentTime;
  return Number.isFinite(t) ? t : s.position;
};

function stringList(value: unknown): string[] {
  if (typeof value === 'string') return [value];
  return Array.isArray(value) ? value.filter((p): p is string => typeof p === 'string') : [];
}

export const createFlowSlice: Slice<FlowSlice> = (set, get) => ({
  queue: [],
  index: -1,
  playToken: 0,
  entrance: 'inside',
  shuffle: false,
  repeat: 'off',
  loopA: null,
  loopB: null,
  sleepAt: null,
  sleepEndOfVideo: false,
  held: false,

  openFiles: async () => {
    let picked: unknown;
    try {
      picked = await showOpenDialog({
        title: t('openFiles'),
        multiple: true,
        directory: false,
        filters: [{ name: 'Video', extensions: [...VIDEO_EXTENSIONS] }],
      });
    } catch {
      return;
    }
    const paths = stringList(picked);
    if (paths.length > 0) await get().openPaths(paths);
  },

  openFolder: async () => {
    let picked: unknown;
    try {
      picked = await showOpenDialog({
        title: t('openFolder'),
        multiple: false,
        directory: true,
        filters: [],
      });
    } catch {
      return;
    }
    const [folder] = stringList(picked);
    if (folder) await get().openPaths([folder]);
  },

  openPaths: async (paths, origin: OpenOrigin = 'inside') => {
    const subs = paths.filter(isSubtitlePath);
    const others = paths.filter((p) => !isSubtitlePath(p));
    if (subs.length > 0 && get().index >= 0) {
      for (const sub of subs) {
        try {
          await get().loadSubFile(sub);
        } catch {
          // The subtitle action reports its own failures; the rest still opens.
        }
      }
    }
    // Subtitle files with no video to go with are ignored.
    if (others.length === 0) return;

    let list: VideoFile[];
    let start = 0;
    try {
      const one = others.length === 1 ? others[0] : null;
      // The questions about the paths as given go to the host side by side; the siblings of a
      // lone video file are asked for at the same time and used once it proves to be a file.
      const oneVideo = one !== null && isVideoPath(one) ? one : null;
      const siblingsAhead =
        oneVideo !== null && get().settings.autoQueue ? listSiblings(oneVideo) : null;
      siblingsAhead?.catch(() => {});
      // So is its media address, which the player asks for next: the lookup is shared, and
      // one that fails is simply asked again then.
      if (oneVideo !== null) void mediaUrl(oneVideo);
      const [dir, found] = await Promise.all([
        one !== null ? isDir(one) : Promise.resolve(true),
        scanVideos(others, true),
      ]);
      const single = one !== null && !dir;
      if (!Array.isArray(found) || found.length === 0) {
        get().showToast(t('noVideosFound'));
        return;
      }
      list = found;
      let queued = false;
      if (single && get().settings.autoQueue) {
        const siblings = sortByName(
          await (siblingsAhead !== null && found[0].path === one
            ? siblingsAhead
            : listSiblings(found[0].path)),
        );
        const key = pathKey(found[0].path);
        const at = siblings.findIndex((f) => pathKey(f.path) === key);
        if (siblings.length > 1 && at >= 0) {
          list = siblings;
          start = at;
          queued = true;
        }
      }
      if (!queued && list.length > 1) list = sortByFolderThenName(list);
    } catch {
      // The host could not look; the queue stays as it was.
      return;
    }
    // Recorded while the index still points at the video being left.
    get().saveProgress();
    set({ queue: list, index: -1 });
    get().playIndex(start, origin);
  },

  holdAfterCrash: (queue, index) => {
    if (!queue[index]) return;
    set({
      queue: [...queue],
      index,
      screen: 'player',
      ...perVideoReset(),
      playing: false,
      playToken: get().playToken + 1,
      held: true,
      // The page comes back on it at once, as on a video opened from outside.
      entrance: 'outside',
      loading: false,
      // The engine went down on this file; what it could not decode is the likeliest cause.
      error: 'errDecode',
    });
  },

  playFiles: (files, index) => {
    if (!files[index]) return;
    get().saveProgress();
    set({ queue: [...files], index: -1 });
    get().playIndex(index);
  },

  playIndex: (index, origin: OpenOrigin = 'inside') => {
    const entry = get().queue[index];
    if (!entry) return;
    get().saveProgress();
    set({
      index,
      screen: 'player',
      entrance: origin,
      ...perVideoReset(),
      playing: false,
      playToken: get().playToken + 1,
      recents: withRecentOpened(get().recents, entry, Date.now(), pathKey),
    });
    void get()
      .discoverSubs(entry)
      .catch(() => {});
    // Asked beside the engine's own loading; facts that come after the metadata fill in the
    // tracks then.
    const token = get().playToken;
    void factsFor(entry.path).then(async (facts) => {
      await firstFrame();
      if (!facts || get().playToken !== token) return;
      set({ facts });
      if (engine.loadedPath === entry.path) get().embeddedTracksLoaded();
    });
  },

  next: (fromEnd = false) => {
    const { queue, index, shuffle, repeat } = get();
    if (queue.length === 0) return;
    if (shuffle && queue.length > 1) {
      // No history: any other entry, every time; the queue never runs out.
      const others = queue.map((_, i) => i).filter((i) => i !== index);
      get().playIndex(shuffledCopy(others)[0]);
      return;
    }
    let candidate = index + 1;
    if (candidate >= queue.length) {
      if (repeat !== 'all') {
        if (fromEnd) {
          engine.pause();
          set({ playing: false });
        }
        return;
      }
      candidate = 0;
    }
    get().playIndex(candidate);
  },

  prev: () => {
    const s = get();
    if (s.queue.length === 0) return;
    if (currentTime(s) > PREV_RESTART_AFTER || (s.index <= 0 && s.repeat !== 'all')) {
      s.seek(0);
      return;
    }
    s.playIndex(s.index <= 0 ? s.queue.length - 1 : s.index - 1);
  },

  videoEnded: () => {
    // Near the end, so this forgets the resume position.
    get().saveProgress();
    if (get().sleepEndOfVideo) {
      set({ sleepEndOfVideo: false, playing: false });
      return;
    }
    if (get().repeat === 'one') {
      engine.seek(0);
      engine.play();
      return;
    }
    get().next(true);
  },

  closeVideo: () => {
    const s = get();
    s.saveProgress();
    engine.pause();
    if (s.fullscreen) void s.toggleFullscreen(false);
    if (s.mini) void s.toggleMini();
    // A timer left armed would later stop another video or toast over the home screen.
    set({
      screen: 'home',
      index: -1,
      queue: [],
      playing: false,
      sleepAt: null,
      sleepEndOfVideo: false,
      ...perVideoReset(),
    });
    set({ loading: false });
    setWindowTitle('Orvena').catch(() => {});
  },

  removeFromQueue: (at) => {
    const { queue, index } = get();
    if (at === index || !queue[at]) return;
    set({ queue: queue.filter((_, i) => i !== at), index: at < index ? index - 1 : index });
  },

  moveInQueue: (from, to) => {
    const { queue, index } = get();
    if (from === to || !queue[from] || !Number.isInteger(to)) return;
    const currentPath = queue[index]?.path;
    const moved = [...queue];
    const [entry] = moved.splice(from, 1);
    moved.splice(Math.max(0, to), 0, entry);
    set({
      queue: moved,
      index: currentPath === undefined ? index : moved.findIndex((f) => f.path === currentPath),
    });
  },

  clearQueue: () => {
    const current = currentItem(get());
    if (current) set({ queue: [current], index: 0 });
  },

  toggleShuffle: () => set({ shuffle: !get().shuffle }),

  cycleRepeat: () => {
    const at = REPEAT_ORDER.indexOf(get().repeat);
    set({ repeat: REPEAT_ORDER[(at + 1) % REPEAT_ORDER.length] });
  },

  saveProgress: () => {
    const s = get();
    const entry = currentItem(s);
    // Only a position the element reports for this very file is recorded; during
    // a switch the element still holds the previous one.
    if (!entry || !engine.attached || engine.loadedPath !== entry.path) return;
    const d = engine.duration;
    if (!Number.isFinite(d) || d <= 0) return;
    const key = pathKey(entry.path);
    const progress = recordProgress(s.progress, key, engine.currentTime, d, Date.now());
    const recents = withRecentDuration(s.recents, key, d, pathKey);
    if (progress !== s.progress || recents !== s.recents) {
      set({
        progress: progress as StoreState['progress'],
        recents: recents as StoreState['recents'],
      });
    }
  },

  toggleBookmark: () => {
    const s = get();
    const entry = currentItem(s);
    if (!entry) return;
    const key = pathKey(entry.path);
    const at = Math.floor(currentTime(s));
    const { list, removed } = toggleBookmarkAt(s.bookmarks[key] ?? [], at);
    set({ bookmarks: { ...s.bookmarks, [key]: list } });
    s.showToast(
      removed !== null
        ? `${t('bookmarkRemoved')} · ${clockText(removed)}`
        : `${t('bookmarkAdded')} · ${clockText(at)}`,
    );
    // Bookmarks are not watched by the automatic save.
    get().scheduleSave();
  },

  clearBookmarks: () => {
    const s = get();
    const entry = currentItem(s);
    if (!entry) return;
    const bookmarks = { ...s.bookmarks };
    delete bookmarks[pathKey(entry.path)];
    set({ bookmarks });
    get().scheduleSave();
  },

  cycleLoop: () => {
    const s = get();
    const at = currentTime(s);
    if (s.loopA === null) {
      set({ loopA: at, loopB: null });
      s.showToast(`A → ${clockText(at)}`);
    } else if (s.loopB === null) {
      if (at - s.loopA <= LOOP_MIN_SPAN) return;
      set({ loopB: at });
      s.showToast(`A–B ${clockText(s.loopA)} → ${clockText(at)}`);
    } else {
      set({ loopA: null, loopB: null });
      s.showToast(t('loopCleared'));
    }
  },

  setSleep: (value) => {
    if (typeof value === 'number' && Number.isFinite(value)) {
      set({ sleepAt: Date.now() + value * 60_000, sleepEndOfVideo: false });
    } else if (value === 'video') {
      set({ sleepAt: null, sleepEndOfVideo: true });
    } else {
      set({ sleepAt: null, sleepEndOfVideo: false });
    }
  },

  checkSleep: (now = Date.now()) => {
    const { sleepAt } = get();
    if (sleepAt === null || now < sleepAt) return;
    engine.pause();
    set({ sleepAt: null });
    get().showToast(t('sleepDone'));
  },
});
