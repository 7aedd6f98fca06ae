// The web engine starts its media framework (plugin registry, demuxer, decoders, audio and
// video sinks) the first time any video loads, and the first video the user opens would wait
// for all of it. A muted element that only preloads a tiny clip held in the page pays that
// cost while the user is still looking at the loading or home screen. It never plays, so it
// makes no sound, takes no media keys and holds no wake lock.
import { mark } from '../trace';
import { WARM_CLIP_MP4 } from './warmClip';

/** How long the warm-up may hold its element when the engine never answers. */
export const WARM_UP_LIMIT_MS = 5000;

let started = false;
/** Lets the warm-up's element go, saying why; null once it has. */
let release: ((why: string) => void) | null = null;

/** Starts the warm-up once per page; later calls do nothing. */
export function warmUpMedia(): void {
  if (started) return;
  started = true;
  if (typeof document === 'undefined' || typeof URL.createObjectURL !== 'function') return;
  let url: string;
  let el: HTMLVideoElement;
  try {
    const bytes = Uint8Array.from(atob(WARM_CLIP_MP4), (c) => c.charCodeAt(0));
    url = URL.createObjectURL(new Blob([bytes], { type: 'video/mp4' }));
    el = document.createElement('video');
  } catch {
    return; // nothing to warm with; the first video pays as before
  }
  const onEvent = (e: Event) => done(e.type);
  const done = (why: string) => {
    if (release !== done) return;
    release = null;
    mark(`media warm-up ${why}`);
    clearTimeout(timer);
    el.removeEventListener('loadeddata', onEvent);
    el.removeEventListener('error', onEvent);
    el.removeAttribute('src');
    el.load();
    URL.revokeObjectURL(url);
  };
  el.muted = true;
  el.preload = 'auto';
  el.addEventListener('loadeddata', onEvent);
  el.addEventListener('error', onEvent);
  const timer = setTimeout(() => done('timed out'), WARM_UP_LIMIT_MS);
  release = done;
  mark('media warm-up start');
  el.src = url;
}

/**
 * Ends a warm-up still under way: the user's own video is starting and finds the framework
 * loaded, and a second pipeline would only take the main thread and the cores from it.
 */
export function endWarmUp(): void {
  release?.('given way');
}

/** For tests: lets the next call warm up again. */
export function resetWarmUp(): void {
  started = false;
  release = null;
}
