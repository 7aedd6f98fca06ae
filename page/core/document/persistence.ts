import { saveState } from '../shell';
import { SAVE_DELAY_MS } from './defaults';
import type { StoreGet, StoreState } from '../store/slice';

/** The store fields that make up the persisted document, after `v`, in file order. */
export const DOCUMENT_KEYS = [
  'settings',
  'recents',
  'progress',
  'bookmarks',
  'library',
  'thumbs',
] as const;

/** Bookmarks are left out: their actions schedule the save themselves. */
const WATCHED_KEYS = ['settings', 'recents', 'progress', 'library', 'thumbs'] as const;

export const DOCUMENT_VERSION = 2;

export function serializeDocument(s: StoreState): string {
  return JSON.stringify({
    v: DOCUMENT_VERSION,
    settings: s.settings,
    recents: s.recents,
    progress: s.progress,
    bookmarks: s.bookmarks,
    library: s.library,
    thumbs: s.thumbs,
  });
}

// One page-wide timer: at most one save is pending, and issued saves are at
// least the debounce delay apart.
let saveTimer: ReturnType<typeof setTimeout> | undefined;

export function scheduleSave(get: StoreGet): void {
  if (saveTimer !== undefined) clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = undefined;
    // Serialised now, not when scheduled, so the newest state is what lands.
    saveState(serializeDocument(get())).catch((e) => console.error('saving state failed', e));
  }, SAVE_DELAY_MS);
}

export function documentChanged(s: StoreState, prev: StoreState): boolean {
  return WATCHED_KEYS.some((k) => s[k] !== prev[k]);
}

/** Forgets any pending save (tests, page teardown). */
export function cancelPendingSave(): void {
  if (saveTimer !== undefined) clearTimeout(saveTimer);
  saveTimer = undefined;
}
