// Rules of a library synchronisation that need no store: which folders are
// scanned, how the scan merges into the library, and what the user is told.
import { pathKey } from '../paths';
import type { ThumbEntry, VideoFile } from '../document/types';

/** The folders of one run, first spelling kept when two name the same path key. */
export function foldersToScan(
  videoDir: string | null | undefined,
  extra: readonly string[],
): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const folder of [videoDir ?? '', ...extra]) {
    if (typeof folder !== 'string' || folder === '') continue;
    const key = pathKey(folder);
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(folder);
  }
  return out;
}

export interface MergeResult {
  library: VideoFile[];
  thumbs: Record<string, ThumbEntry>;
  added: number;
  updated: number;
}

/**
 * Folds the scanned files into the library. Known entries keep their place and
 * new ones go to the end; an entry whose size or modification time moved loses
 * its thumbnail so it is captured again. Entries that were not scanned stay.
 */
export function mergeScan(
  library: readonly VideoFile[],
  thumbs: Readonly<Record<string, ThumbEntry>>,
  scanned: ReadonlyMap<string, VideoFile>,
): MergeResult {
  const pending = new Map(scanned);
  let updated = 0;
  let nextThumbs: Record<string, ThumbEntry> | null = null;
  const merged = library.map((entry) => {
    const key = pathKey(entry.path);
    const fresh = pending.get(key);
    if (!fresh) return entry;
    pending.delete(key);
    if (fresh.size !== entry.size || fresh.modified !== entry.modified) {
      updated++;
      if (key in thumbs) {
        nextThumbs ??= { ...thumbs };
        delete nextThumbs[key];
      }
    }
    return fresh;
  });
  // Two library entries under one key (a hand-edited document) both take the
  // scanned record; only the first counts, the rest are left as they are.
  const added = pending.size;
  for (const file of pending.values()) merged.push(file);
  return { library: merged, thumbs: nextThumbs ?? { ...thumbs }, added, updated };
}

/** The library and thumbnails without the entries whose files are gone. */
export function dropRemoved(
  library: readonly VideoFile[],
  thumbs: Readonly<Record<string, ThumbEntry>>,
  gone: ReadonlySet<string>,
): { library: VideoFile[]; thumbs: Record<string, ThumbEntry>; removed: number } {
  const keys = new Set<string>();
  const kept = library.filter((entry) => {
    const key = pathKey(entry.path);
    if (!gone.has(key)) return true;
    keys.add(key);
    return false;
  });
  const nextThumbs = { ...thumbs };
  for (const key of keys) delete nextThumbs[key];
  return { library: kept, thumbs: nextThumbs, removed: keys.size };
}

export interface SyncCounts {
  added: number;
  updated: number;
  removed: number;
}

type Text = (
  key: 'library' | 'libAdded' | 'libUpdated' | 'libRemoved' | 'libUpToDate',
  values?: { n: number },
) => string;

/** The toast of a finished run, or null when a quiet run has nothing to say. */
export function syncToast(counts: SyncCounts, quiet: boolean, text: Text): string | null {
  const parts: string[] = [];
  if (counts.added) parts.push(text('libAdded', { n: counts.added }));
  if (counts.updated && !quiet) parts.push(text('libUpdated', { n: counts.updated }));
  if (counts.removed) parts.push(text('libRemoved', { n: counts.removed }));
  if (parts.length > 0) return `${text('library')}: ${parts.join(' · ')}`;
  return quiet ? null : text('libUpToDate');
}
