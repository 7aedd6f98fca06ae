// The web engine starts its media framework (plugin registry, demuxer, decoders, audio and
// video sinks) the first time any video loads, and the first video the user opens would wait
// for all of it. A muted element that only preloads a tiny clip held in the page pays that
// cost while the user is still looking at the loading or home screen. It never plays, so it
// makes no sound, takes no media keys and holds no wake lock.
import { mark } from '../trace';
import { WARM_CLIP_MP4 } from './warmClip';

let started = false;
/** The warm-up's element, held so that it is never collected mid-load. */
let kept: HTMLVideoElement | null = null;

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
  // The element is kept for the page's life, never given a new source or taken apart. Taking
  // the source away deadlocked the engine's main thread (a page frozen at start): the
  // pipeline's teardown waits for a streaming thread that waits for data only the main thread
  // delivers. And the engine never finishes reading this clip (no `suspend`, its network state
  // stays loading), so no later moment is safe either. Kept, it costs a paused pipeline of a
  // tiny clip (the tree's memory at rest differed by less than run-to-run noise).
  const onLoaded = () => mark('media warm-up first frame');
  el.muted = true;
  el.preload = 'auto';
  el.addEventListener('loadeddata', onLoaded, { once: true });
  kept = el;
  mark('media warm-up start');
  el.src = url;
}

/** The warm-up's element while the page lives; null before it started or without one. */
export function warmUpElement(): HTMLVideoElement | null {
  return kept;
}

/** For tests: lets the next call warm up again. */
export function resetWarmUp(): void {
  started = false;
  kept = null;
}
