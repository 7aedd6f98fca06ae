// The page-wide thumbnail queue: newest request first, two captures at a time,
// none started while the player has the screen.
import { pathKey } from '../paths';
import { saveThumb } from '../shell';
import type { StoreGet, StoreSet } from '../store/slice';
import { captureThumb, type Capture } from './capture';
import { MAX_CAPTURES, thumbSignature, thumbStoreKey } from './frame';

interface ThumbRequest {
  path: string;
  size: number;
}

let queue: ThumbRequest[] = [];
/** Keys queued or being captured. */
const pending = new Set<string>();
let running = 0;
let capture: (path: string) => Promise<Capture | null> = captureThumb;

/** Empties the queue and puts back the real capture (tests). */
export function resetThumbQueue(fake?: (path: string) => Promise<Capture | null>): void {
  queue = [];
  pending.clear();
  running = 0;
  capture = fake ?? captureThumb;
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
    const shot = await capture(path);
    if (shot) {
      dur = shot.dur;
      const base64 = shot.dataUrl.slice(shot.dataUrl.indexOf(',') + 1);
      try {
        const stored = await saveThumb(thumbStoreKey(key, size), base64);
        if (typeof stored === 'string') thumb = stored;
      } catch {
        // Cached as an empty entry: the card shows the film icon.
      }
    }
  } catch {
    // A capture that failed in an unforeseen way is a failed capture.
  }
  // Merged into the state of this moment, so entries stored meanwhile are kept.
  set((s) => ({ thumbs: { ...s.thumbs, [key]: { thumb, dur, sig: thumbSignature(size) } } }));
  pending.delete(key);
  running--;
  pumpThumbs(set, get);
}
