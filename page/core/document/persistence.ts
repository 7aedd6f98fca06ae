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

// Cleared when the stored document could not be read in this run: whatever
// this run saved would replace the history, library and settings on disk with
// the little it knows.
let writable = true;

export function setDocumentWritable(value: boolean): void {
  writable = value;
  if (!value) cancelPendingSave();
}

/** Writes the whole document now; never over a document this run could not read. */
export function saveDocument(s: StoreState): Promise<void> {
  if (!writable) return Promise.resolve();
  return saveState(serializeDocument(s)).then(
    () => {},
    (e) => console.error('saving state failed', e),
  );
}

// One page-wide timer: at most one save is pending, and issued saves are at
// least the debounce delay apart.
let saveTimer: ReturnType<typeof setTimeout> | undefined;

export function scheduleSave(get: StoreGet): void {
  if (!writable) return;
  if (saveTimer !== undefined) clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = undefined;
    // Serialised now, not when scheduled, so the newest state is what lands.
    void saveDocument(get());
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
