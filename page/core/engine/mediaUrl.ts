import { registerMedia } from '../shell';

// One address per exact path string for the page's life. Only addresses are
// kept: a file the media server would not take now (gone, unreadable, a disk
// not yet mounted) is asked about again the next time it is played, because
// video cannot play from the shell's own file addresses.
const cache = new Map<string, Promise<string | null>>();

/** The address the video element loads for a file, or null when there is none. */
export function mediaUrl(path: string): Promise<string | null> {
  const cached = cache.get(path);
  if (cached) return cached;
  const lookup = registerMedia(path).then(
    (url) => (typeof url === 'string' && url !== '' ? url : null),
    () => null,
  );
  cache.set(path, lookup);
  void lookup.then((url) => {
    if (url === null && cache.get(path) === lookup) cache.delete(path);
  });
  return lookup;
}

/** Forgets every lookup (tests). */
export function clearMediaUrls(): void {
  cache.clear();
}
