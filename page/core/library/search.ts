// The library screen's filter and order.
import { naturalCompare } from '../queue/order';
import { displayName } from '../paths';
import type { VideoFile } from '../document/types';
import { searchFold } from '../text';

export type LibrarySort = 'date' | 'name' | 'size';

/** Entries whose name or folder's base name contains the folded query; all for an empty one. */
export function filterLibrary(library: readonly VideoFile[], query: string): VideoFile[] {
  const needle = searchFold(query.trim());
  if (needle === '') return [...library];
  return library.filter((f) =>
    searchFold(`${f.name} ${displayName(f.folder ?? '')}`).includes(needle),
  );
}

/** A sorted copy: names in natural order, sizes largest first, anything else newest first. */
export function sortLibrary(files: readonly VideoFile[], sort: string): VideoFile[] {
  const out = [...files];
  if (sort === 'name') out.sort((a, b) => naturalCompare(a.name, b.name));
  else if (sort === 'size') out.sort((a, b) => b.size - a.size);
  else out.sort((a, b) => b.modified - a.modified);
  return out;
}

/** What the library screen lists: the search result in the chosen order. */
export function visibleLibrary(
  library: readonly VideoFile[],
  query: string,
  sort: string,
): VideoFile[] {
  return sortLibrary(filterLibrary(library, query), sort);
}
