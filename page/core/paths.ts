// Paths are compared by key everywhere on the page: slashes folded to backslashes, letter
// case kept. File names on this system are case-sensitive, so Movie.mp4 and movie.mp4 are two
// files with their own progress, bookmarks, thumbnails and library entries.

export function pathKey(path: string): string {
  return path.replace(/\//g, '\\');
}

export function samePath(a: string, b: string): boolean {
  return pathKey(a) === pathKey(b);
}

/** The last component of a path, ignoring trailing separators. */
export function baseName(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const parts = trimmed.split(/[\\/]/);
  return parts[parts.length - 1];
}
