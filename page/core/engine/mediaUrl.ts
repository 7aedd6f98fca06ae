import { fileAddress, registerMedia } from '../shell';

// One lookup per exact path string for the page's life, also when it failed:
// a file the media server would not take is played from its local address.
const cache = new Map<string, Promise<string>>();

/** The address the video element loads for a file. */
export function mediaUrl(path: string): Promise<string> {
  let lookup = cache.get(path);
  if (!lookup) {
    lookup = registerMedia(path).then(
      (url) => (typeof url === 'string' && url !== '' ? url : fileAddress(path)),
      () => fileAddress(path),
    );
    cache.set(path, lookup);
  }
  return lookup;
}

/** Forgets every lookup (tests). */
export function clearMediaUrls(): void {
  cache.clear();
}
