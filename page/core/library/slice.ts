import { firstFrame } from '../engine/firstFrame';
import { t } from '../i18n';
import { pathKey, samePath } from '../paths';
import { findRemoved, getVideoDir, isDir, scanVideos, showOpenDialog } from '../shell';
import type { VideoFile } from '../document/types';
import type { Slice } from '../store/slice';
import type { LibrarySlice } from './types';
import { dropRemoved, foldersToScan, mergeScan, syncToast } from './sync';
import { pumpThumbs, requestThumb } from './thumbs';

export type { LibrarySlice };

// Page-wide rather than per store: a second request while one runs is dropped,
// not queued, whoever asks.
let syncRunning = false;

/** Forgets a run left unfinished by a test. */
export function resetSyncFlag(): void {
  syncRunning = false;
}

const isVideoFile = (f: unknown): f is VideoFile =>
  typeof f === 'object' && f !== null && typeof (f as VideoFile).path === 'string';

export const createLibrarySlice: Slice<LibrarySlice> = (set, get) => ({
  syncing: false,

  syncLibrary: async (quiet = false, includeVideos = false) => {
    if (syncRunning) return;
    syncRunning = true;
    set({ syncing: true });
    try {
      const { settings } = get();
      let videoDir: string | null = null;
      if (settings.autoScanVideos || includeVideos) {
        try {
          videoDir = await getVideoDir();
        } catch {
          // No Videos folder on this desktop: only the extra folders are scanned.
        }
      }
      const extra = Array.isArray(settings.libraryFolders) ? settings.libraryFolders : [];
      const scanned = new Map<string, VideoFile>();
      for (const folder of foldersToScan(videoDir, extra)) {
        try {
          if (!(await isDir(folder))) continue;
          const files = await scanVideos([folder], true);
          if (!Array.isArray(files)) continue;
          for (const f of files) if (isVideoFile(f)) scanned.set(pathKey(f.path), f);
        } catch {
          // An unreadable or unplugged folder keeps its entries until their files are gone.
        }
      }

      // A quiet refresh is background work: its list waits for a first frame on its way.
      if (quiet) await firstFrame();
      const merged = mergeScan(get().library, get().thumbs, scanned);
      if (merged.added > 0 || merged.updated > 0) {
        set({ library: merged.library, thumbs: merged.thumbs });
      }

      let removed = 0;
      const library = get().library;
      if (library.length > 0) {
        try {
          const answer = await findRemoved(library.map((f) => f.path));
          const gone = new Set((Array.isArray(answer) ? answer : []).map(pathKey));
          if (gone.size > 0) {
            const kept = dropRemoved(get().library, get().thumbs, gone);
            removed = kept.removed;
            if (removed > 0) set({ library: kept.library, thumbs: kept.thumbs });
          }
        } catch {
          // Nothing is removed this time; the next run asks again.
        }
      }

      const text = syncToast(
        { added: merged.added, updated: merged.updated, removed },
        quiet,
        (key, values) => t(key, values),
      );
      if (text) get().showToast(text);
    } catch (e) {
      console.error('library synchronisation failed', e);
    } finally {
      syncRunning = false;
      set({ syncing: false });
    }
  },

  addLibraryFolder: async () => {
    let picked: unknown;
    try {
      picked = await showOpenDialog({
        title: t('addFolder'),
        multiple: false,
        directory: true,
        filters: [],
      });
    } catch {
      return;
    }
    const folder = Array.isArray(picked) && typeof picked[0] === 'string' ? picked[0] : '';
    if (folder === '') return;
    const folders = get().settings.libraryFolders ?? [];
    if (folders.some((f) => samePath(f, folder))) {
      get().showToast(t('folderAlreadyAdded'));
      return;
    }
    get().updateSettings({ libraryFolders: [...folders, folder] });
    set({ homeTab: 'library' });
    await get().syncLibrary(false);
  },

  removeLibraryFolder: (path) => {
    const folders = get().settings.libraryFolders ?? [];
    get().updateSettings({ libraryFolders: folders.filter((f) => !samePath(f, path)) });
    get().showToast(t('folderRemoved'));
  },

  requestThumb: (path, size) => requestThumb(set, get, path, size),

  dropThumb: (path) => {
    const key = pathKey(path);
    if (!(key in get().thumbs)) return;
    const thumbs = { ...get().thumbs };
    delete thumbs[key];
    set({ thumbs });
  },

  resumeThumbs: () => pumpThumbs(set, get),
});
