import { applyLanguage, t } from '../i18n';
import { pathKey } from '../paths';
import { findRemoved, isFullscreen, loadState, setStartMode } from '../shell';
import { DEFAULT_SEED_COLOR, LEGACY_SEED_COLOR, defaultSettings } from './defaults';
import { documentChanged, scheduleSave, setDocumentWritable } from './persistence';
import {
  cleanBookmarks,
  cleanProgress,
  cleanRecent,
  cleanSettings,
  cleanThumb,
  cleanVideoFile,
  isRecord,
  listOf,
  mapOf,
} from './shape';
import type { Slice, StoreState } from '../store/slice';
import type { DocumentSlice } from './types';

type Loaded = Pick<
  StoreState,
  'settings' | 'recents' | 'progress' | 'bookmarks' | 'library' | 'thumbs'
>;

/**
 * Builds the state from a stored document text; throws on text that is not
 * JSON. Entries of the wrong shape are dropped one by one (and logged).
 */
export function parseDocument(text: string): Loaded {
  const doc: unknown = JSON.parse(text);
  const d = isRecord(doc) ? doc : {};
  const settings = cleanSettings(d.settings);
  if (settings.seedColor === LEGACY_SEED_COLOR) settings.seedColor = DEFAULT_SEED_COLOR;
  return {
    settings,
    recents: listOf('recents', d.recents, cleanRecent),
    progress: mapOf('progress', d.progress, cleanProgress),
    bookmarks: mapOf('bookmarks', d.bookmarks, cleanBookmarks),
    library: listOf('library', d.library, cleanVideoFile),
    thumbs: mapOf('thumbs', d.thumbs, cleanThumb),
  };
}

let pendingInit: Promise<void> | null = null;
let unsubscribe: (() => void) | null = null;

/** Drops the start-up state kept outside the store (tests only). */
export function resetInit(): void {
  setDocumentWritable(true);
  unsubscribe?.();
  unsubscribe = null;
  pendingInit = null;
}

export const createDocumentSlice: Slice<DocumentSlice> = (set, get, api) => {
  async function load(): Promise<void> {
    let text: unknown = null;
    try {
      text = await loadState();
    } catch (e) {
      // The document is there but could not be read: it is left alone for a
      // later run, and this one starts on defaults without saving.
      console.error('the stored document could not be read; nothing will be saved', e);
      setDocumentWritable(false);
    }
    try {
      if (typeof text === 'string' && text.trim() !== '') set(parseDocument(text));
    } catch (e) {
      console.error('loading state failed', e);
    }
    const { settings } = get();
    applyLanguage(settings.language);
    setStartMode(settings.startMode).catch(() => {});
    void isFullscreen().then((fs) => fs && set({ fullscreen: true }));

    const recents = get().recents;
    if (recents.length > 0) {
      try {
        const removed = await findRemoved(recents.map((r) => r.path));
        const gone = new Set((Array.isArray(removed) ? removed : []).map(pathKey));
        if (gone.size > 0) {
          const progress = { ...get().progress };
          for (const key of gone) delete progress[key];
          set({ recents: get().recents.filter((r) => !gone.has(pathKey(r.path))), progress });
        }
      } catch {
        // Pruning is housekeeping; the list is checked again next start.
      }
    }

    set({ ready: true });
    unsubscribe = api.subscribe((s, prev) => {
      if (prev.screen === 'player' && s.screen !== 'player') s.resumeThumbs();
      if (documentChanged(s, prev)) scheduleSave(get);
    });
  }

  return {
    ready: false,
    settings: defaultSettings(),
    recents: [],
    progress: {},
    bookmarks: {},
    library: [],
    thumbs: {},

    init: () => {
      if (get().ready) return Promise.resolve();
      pendingInit ??= load();
      return pendingInit;
    },

    updateSettings: (partial) => {
      set({ settings: { ...get().settings, ...partial } });
      if (partial.language) applyLanguage(partial.language);
      if (partial.startMode !== undefined) setStartMode(partial.startMode).catch(() => {});
    },

    removeRecent: (path) => {
      const key = pathKey(path);
      const progress = { ...get().progress };
      delete progress[key];
      set({ recents: get().recents.filter((r) => pathKey(r.path) !== key), progress });
    },

    clearHistory: () => {
      set({ recents: [], progress: {} });
      get().showToast(t('historyCleared'));
    },

    scheduleSave: () => scheduleSave(get),
  };
};
