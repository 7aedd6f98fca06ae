// Paths are compared by key everywhere on the page: slashes folded to
// backslashes and lower-cased, so documents written on either platform match.

export function pathKey(path: string): string {
  return path.replace(/\//g, '\\').toLowerCase();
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
