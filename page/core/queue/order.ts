import type { VideoFile } from '../shell';

// Numeric, case- and accent-blind: Episode 2 before Episode 10, "a" equal to "Á".
// Created lazily so the web view's language is settled before the first use.
let collator: Intl.Collator | null = null;

export function naturalCompare(a: string, b: string): number {
  collator ??= new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
  return collator.compare(a, b);
}

/** A new list sorted by file name in natural order. */
export function sortByName(files: readonly VideoFile[]): VideoFile[] {
  return [...files].sort((a, b) => naturalCompare(a.name, b.name));
}

/**
 * Scan results of several paths: files of one folder together, by name; the
 * folders themselves by name too. Folders are told apart by exact string, so
 * two spellings of one folder stay separate groups.
 */
export function sortByFolderThenName(files: readonly VideoFile[]): VideoFile[] {
  return [...files].sort((a, b) => {
    if (a.folder === b.folder) return naturalCompare(a.name, b.name);
    // Folders the collation calls equal ("Show" and "show") still must not interleave.
    return naturalCompare(a.folder, b.folder) || (a.folder < b.folder ? -1 : 1);
  });
}

/** Fisher–Yates from the last element down; `random` returns values in [0, 1). */
export function shuffledCopy<T>(list: readonly T[], random: () => number = Math.random): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}
