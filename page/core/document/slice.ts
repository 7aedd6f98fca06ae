import { applyLanguage, t } from '../i18n';
import { pathKey } from '../paths';
import { findRemoved, isFullscreen, loadState, setStartMode } from '../shell';
import { DEFAULT_SEED_COLOR, DEFAULT_SUB, LEGACY_SEED_COLOR, defaultSettings } from './defaults';
import { documentChanged, scheduleSave } from './persistence';
import type { Slice, StoreState } from '../store/slice';
import type {
  DocumentSlice,
  ProgressEntry,
  RecentEntry,
  Settings,
  ThumbEntry,
  VideoFile,
} from './types';

type Loaded = Pick<
  StoreState,
  'settings' | 'recents' | 'progress' | 'bookmarks' | 'library' | 'thumbs'
>;

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

// A field of the wrong kind is dropped to its empty value rather than kept,
// so one damaged document cannot crash every later start.
const arrayOr = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const mapOr = <T>(v: unknown): Record<string, T> => (isRecord(v) ? (v as Record<string, T>) : {});

/** Builds the state from a stored document text; throws on text that is not JSON. */
export function parseDocument(text: string): Loaded {
  const doc: unknown = JSON.parse(text);
  const d = isRecord(doc) ? doc : {};
  const stored = isRecord(d.settings) ? d.settings : {};
  const settings = {
    ...defaultSettings(),
    ...stored,
    sub: { ...DEFAULT_SUB, ...(isRecord(stored.sub) ? stored.sub : {}) },
  } as Settings;
  if (settings.seedColor === LEGACY_SEED_COLOR) settings.seedColor = DEFAULT_SEED_COLOR;
  return {
    settings,
    recents: arrayOr<RecentEntry>(d.recents),
    progress: mapOr<ProgressEntry>(d.progress),
    bookmarks: mapOr<number[]>(d.bookmarks),
    library: arrayOr<VideoFile>(d.library),
    thumbs: mapOr<ThumbEntry>(d.thumbs),
  };
}

let pendingInit: Promise<void> | null = null;
let unsubscribe: (() => void) | null = null;

/** Drops the start-up state kept outside the store (tests only). */
export function resetInit(): void {
  unsubscribe?.();
  unsubscribe = null;
  pendingInit = null;
}

export const createDocumentSlice: Slice<DocumentSlice> = (set, get, api) => {
  async function load(): Promise<void> {
    try {
      const text = await loadState();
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
