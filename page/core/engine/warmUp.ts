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
  const done = (e?: Event) => {
    mark(`media warm-up ${e?.type ?? 'timed out'}`);
    clearTimeout(timer);
    el.removeEventListener('loadeddata', done);
    el.removeEventListener('error', done);
    el.removeAttribute('src');
    el.load();
    URL.revokeObjectURL(url);
  };
  el.muted = true;
  el.preload = 'auto';
  el.addEventListener('loadeddata', done);
  el.addEventListener('error', done);
  const timer = setTimeout(done, WARM_UP_LIMIT_MS);
  mark('media warm-up start');
  el.src = url;
}

/** For tests: lets the next call warm up again. */
export function resetWarmUp(): void {
  started = false;
}
