// The page-wide thumbnail queue: newest request first, two at a time, none started while the
// player has the screen. The host decodes and stores each thumbnail; the page only asks and
// remembers the answer.
import { pathKey } from '../paths';
import { makeThumbnail } from '../shell';
import type { StoreGet, StoreSet } from '../store/slice';
import { MAX_CAPTURES, thumbSignature, thumbStoreKey } from './frame';

interface ThumbRequest {
  path: string;
  size: number;
}

let queue: ThumbRequest[] = [];
/** Keys queued or being made. */
const pending = new Set<string>();
let running = 0;

/** Empties the queue (tests). */
export function resetThumbQueue(): void {
  queue = [];
  pending.clear();
  running = 0;
}

/** Requests waiting to start, next first (tests and benchmarks). */
export function queuedThumbs(): string[] {
  return queue.map((r) => r.path);
}

export function requestThumb(set: StoreSet, get: StoreGet, path: string, size: number): void {
  const key = pathKey(path);
  if (get().thumbs[key]?.sig === thumbSignature(size) || pending.has(key)) return;
  pending.add(key);
  queue.unshift({ path, size });
  pumpThumbs(set, get);
}

export function pumpThumbs(set: StoreSet, get: StoreGet): void {
  while (get().screen !== 'player' && running < MAX_CAPTURES && queue.length > 0) {
    const next = queue.shift()!;
    running++;
    void runJob(set, get, next);
  }
}

async function runJob(set: StoreSet, get: StoreGet, { path, size }: ThumbRequest): Promise<void> {
  const key = pathKey(path);
  let thumb = '';
  let dur = 0;
  try {
    const made = await makeThumbnail(path, thumbStoreKey(key, size));
    if (made && typeof made.thumb === 'string') {
      thumb = made.thumb;
      dur = Number.isFinite(made.dur) && made.dur > 0 ? made.dur : 0;
    }
  } catch {
    // Cached as an empty entry: the card shows the film icon.
  }
  // Merged into the state of this moment, so entries stored meanwhile are kept.
  set((s) => ({ thumbs: { ...s.thumbs, [key]: { thumb, dur, sig: thumbSignature(size) } } }));
  pending.delete(key);
  running--;
  pumpThumbs(set, get);
}
