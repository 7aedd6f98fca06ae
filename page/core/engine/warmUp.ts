// The web engine starts its media framework (plugin registry, demuxer, decoders, audio and
// video sinks) the first time any video loads, and the first video the user opens would wait
// for all of it. A muted element that only preloads a tiny clip held in the page pays that
// cost while the user is still looking at the loading or home screen. It never plays, so it
// makes no sound, takes no media keys and holds no wake lock.
import { mark } from '../trace';
import { WARM_CLIP_MP4 } from './warmClip';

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
  // The element is let go only once the engine is done with it. Taking its source away while
  // the engine still prerolls it can deadlock the engine's main thread: its pipeline waits
  // for a streaming thread that waits for data the main thread delivers (seen as a page frozen
  // at start, when the user's own video was set within the warm-up's first moments).
  const done = (e: Event) => {
    el.removeEventListener('loadeddata', done);
    el.removeEventListener('error', done);
    mark(`media warm-up ${e.type}`);
    el.removeAttribute('src');
    el.load();
    URL.revokeObjectURL(url);
  };
  el.muted = true;
  el.preload = 'auto';
  el.addEventListener('loadeddata', done);
  el.addEventListener('error', done);
  mark('media warm-up start');
  el.src = url;
}

/** For tests: lets the next call warm up again. */
export function resetWarmUp(): void {
  started = false;
}
