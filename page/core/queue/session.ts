// The queue outlives a crash of the page's own process: a file that takes the engine down would
// otherwise be opened again by the page that comes back, and take it down again. The queue and
// its current entry are kept in the session's storage, which the engine keeps outside the page's
// process; the host marks a page it loads again after a crash, and that page holds the entry
// that was playing instead of playing it.
import type { VideoFile } from '../document/types';

const KEY = 'orvena.session';
/** The fragment the host puts on the page's address when it loads it again after a crash. */
export const RECOVERED_FRAGMENT = '#recovered';

export interface Session {
  queue: VideoFile[];
  index: number;
}

function storage(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

const isVideoFile = (v: unknown): v is VideoFile => {
  const f = v as Partial<VideoFile> | null;
  return (
    !!f &&
    typeof f.path === 'string' &&
    typeof f.name === 'string' &&
    typeof f.size === 'number' &&
    typeof f.modified === 'number' &&
    typeof f.folder === 'string'
  );
};

/** Keeps `session` for a page that comes back after a crash; an empty queue forgets it. */
export function keepSession(session: Session): void {
  const store = storage();
  if (!store) return;
  try {
    if (session.queue.length === 0 || session.index < 0) store.removeItem(KEY);
    else store.setItem(KEY, JSON.stringify({ queue: session.queue, index: session.index }));
  } catch {
    // Full or refused: a crash then brings the page back to its home screen, as before.
  }
}

/** The kept session, when it names an entry of its queue. */
export function keptSession(): Session | null {
  const text = storage()?.getItem(KEY);
  if (!text) return null;
  try {
    const v = JSON.parse(text) as { queue?: unknown; index?: unknown };
    if (!Array.isArray(v.queue) || !v.queue.every(isVideoFile)) return null;
    const index = v.index;
    if (typeof index !== 'number' || !Number.isInteger(index)) return null;
    if (index < 0 || index >= v.queue.length) return null;
    return { queue: v.queue, index };
  } catch {
    return null;
  }
}

/**
 * Whether this page was loaded again after its process crashed. The mark is taken off the
 * address at once, so that a reload the user asks for later starts as usual.
 */
export function takeCrashMark(): boolean {
  if (typeof location === 'undefined' || location.hash !== RECOVERED_FRAGMENT) return false;
  try {
    history.replaceState(history.state, '', location.pathname + location.search);
  } catch {
    // The mark stays; a later reload then holds the entry once more, which is harmless.
  }
  return true;
}
