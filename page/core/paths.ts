// Paths are compared by key everywhere on the page: slashes folded to backslashes, letter
// case kept. File names on this system are case-sensitive, so Movie.mp4 and movie.mp4 are two
// files with their own progress, bookmarks, thumbnails and library entries.
//
// The host hands out paths in its path form: a name that is not valid UTF-8 (a Latin-1 name
// from an old archive) carries each such byte as one code point of U+10FF80..U+10FFFF. The
// page keeps that text as it is for keys, state and calls, since it is what names the file when
// it goes back, and shows it only through `pathText`.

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

/** The host's escapes of bytes that are not UTF-8 (see above). */
const BYTE_ESCAPES = /[\u{10FF80}-\u{10FFFF}]/gu;

/** A path (or part of one) as the user sees it: each byte that is not UTF-8 shows as U+FFFD. */
export function pathText(path: string): string {
  return path.replace(BYTE_ESCAPES, '\uFFFD');
}

/** The last component of a path, for showing. */
export function displayName(path: string): string {
  return pathText(baseName(path));
}
