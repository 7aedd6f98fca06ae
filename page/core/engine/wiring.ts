// Connects the player's one video element to the engine and the store: source
// loading, resume, the mirrored fields, errors, buffering, the end of a video,
// and the per-frame loop that records progress and keeps the A-B loop.
import { useCallback, useRef, useState } from 'react';
import { resumePosition } from '../flow/history';
import { clockText } from '../flow/text';
import { t } from '../i18n';
import { pathKey } from '../paths';
import { setWindowTitle } from '../shell';
import { useStore, type StoreState } from '../store';
import { engine } from './engine';
import { mediaErrorKey } from './errors';
import { mediaUrl } from './mediaUrl';

/** A seek shows the spinner only when it takes longer than this. */
export const BUFFERING_DELAY_MS = 250;
/** Progress is recorded this often while playing, in page time. */
export const PROGRESS_EVERY_MS = 5000;

export interface WireOptions {
  /** Told whether the picture may be shown: false from a source change until its metadata. */
  onShown?: (shown: boolean) => void;
  /** Schedules the per-frame loop; animation frames unless told otherwise (tests). */
  requestFrame?: (cb: (now: number) => void) => number;
  cancelFrame?: (id: number) => void;
  /** Page time in milliseconds, on the animation frames' clock (tests). */
  now?: () => number;
}

const currentItem = (s: StoreState) => (s.index >= 0 ? (s.queue[s.index] ?? null) : null);

/**
 * Wires a video element for as long as the player shows it; returns the
 * function that undoes everything. The element must not be wired twice at once.
 */
export function wireVideo(el: HTMLVideoElement, options: WireOptions = {}): () => void {
  const store = useStore;
  const get = store.getState;
  const show = (shown: boolean) => options.onShown?.(shown);
  let disposed = false;

  // Canvas capture and the audio graph read the media server's answers, which
  // needs a CORS request; set before any source.
  el.crossOrigin = 'anonymous';
  el.playsInline = true;
  el.preload = 'auto';

  engine.attach(el);
  engine.setVolume(get().settings.volume, get().settings.muted);
  // The store keeps boost and night mode across player visits; a new element
  // gets them back (neutral values build no graph).
  engine.setFx(get().boost, get().night);

  // --- source ---------------------------------------------------------------
  /** Path whose address was last given to the element. */
  let srcPath: string | null = null;
  let loadKey = '';

  const loadSource = () => {
    const s = get();
    const item = currentItem(s);
    const key = item ? `${s.playToken}\n${item.path}` : '';
    if (key === loadKey) return;
    loadKey = key;
    srcPath = null;
    engine.sourceChanged();
    show(false);
    const unload = () => {
      if (el.getAttribute('src') !== null) {
        el.removeAttribute('src');
        el.load();
      }
    };
    if (!item) {
      unload();
      return;
    }
    setWindowTitle(item.name).catch(() => {});
    void mediaUrl(item.path).then((url) => {
      // A later entry may have started while the address was looked up.
      if (disposed || loadKey !== key) return;
      engine.sourceChanged();
      if (url === null) {
        // Nothing can play it; the previous video must not go on behind the error.
        unload();
        store.setState({ error: t('errNetwork'), loading: false, playing: false });
        return;
      }
      srcPath = item.path;
      el.src = url;
      el.load();
      engine.setRate(get().rate);
    });
  };

  // --- element events -------------------------------------------------------
  let seekingTimer: ReturnType<typeof setTimeout> | undefined;
  const clearSeekingTimer = () => {
    if (seekingTimer !== undefined) clearTimeout(seekingTimer);
    seekingTimer = undefined;
  };

  // Between a switch and the new source, the element still plays the old one;
  // its time, errors and end must not be taken for the new entry's.
  const holdsCurrent = () => srcPath !== null && srcPath === currentItem(get())?.path;

  const handlers: Record<string, () => void> = {
    loadedmetadata: () => {
      const s = get();
      const item = currentItem(s);
      // Metadata of a source the element is about to give up.
      if (!item || item.path !== srcPath) return;
      engine.loadedPath = item.path;
      show(true);
      const duration = Number.isFinite(el.duration) ? el.duration : 0;
      store.setState({
        duration,
        videoSize: { w: el.videoWidth, h: el.videoHeight },
        loading: false,
      });
      el.playbackRate = s.rate;
      const pos = s.settings.resume
        ? resumePosition(s.progress[pathKey(item.path)], duration)
        : null;
      if (pos !== null) {
        el.currentTime = pos;
        // The toast outlives a switch to another video; starting over is for this one only.
        const shownFor = `${s.playToken}\n${item.path}`;
        const startOver = () => {
          if (loadKey === shownFor && !disposed) get().seek(0);
        };
        s.showToast(t('resumedAt', { time: clockText(pos) }), t('startOver'), startOver);
      }
      engine.play();
    },
    error: () => {
      if (!el.getAttribute('src') || !holdsCurrent()) return;
      store.setState({
        error: t(mediaErrorKey(el.error?.code)),
        loading: false,
        playing: false,
      });
    },
    play: () => {
      store.setState({ playing: true });
      engine.probeFps();
    },
    pause: () => {
      store.setState({ playing: false });
      get().saveProgress();
    },
    timeupdate: () => {
      if (!holdsCurrent()) return;
      store.setState({ position: el.currentTime });
      // A hidden window runs no animation frames, but time updates still come.
      tick(now());
    },
    durationchange: () => {
      if (holdsCurrent() && Number.isFinite(el.duration)) store.setState({ duration: el.duration });
    },
    seeking: () => {
      clearSeekingTimer();
      seekingTimer = setTimeout(() => {
        seekingTimer = undefined;
        if (el.seeking) store.setState({ buffering: true });
      }, BUFFERING_DELAY_MS);
    },
    seeked: () => {
      clearSeekingTimer();
      engine.onSeeked();
      if (!el.seeking) store.setState({ buffering: false, position: el.currentTime });
    },
    waiting: () => store.setState({ buffering: true }),
    playing: () => store.setState({ buffering: false, loading: false }),
    canplay: () => store.setState({ buffering: false }),
    ended: () => {
      // An end reported while the next source loads is the previous video's.
      if (holdsCurrent() && engine.loadedPath === srcPath) get().videoEnded();
    },
  };
  for (const [type, handler] of Object.entries(handlers)) el.addEventListener(type, handler);

  // --- per-frame loop -------------------------------------------------------
  const hasFrames = typeof requestAnimationFrame === 'function';
  const requestFrame =
    options.requestFrame ??
    (hasFrames ? (cb: (now: number) => void) => requestAnimationFrame(cb) : undefined);
  const cancelFrame =
    options.cancelFrame ?? (hasFrames ? (id: number) => cancelAnimationFrame(id) : () => {});
  const now = options.now ?? (() => performance.now());
  let lastSave: number | null = null;
  let frame = 0;
  /** The 5 s progress save and the A-B loop, from whichever clock ticks: frames or time updates. */
  const tick = (at: number) => {
    if (disposed || el.paused) return;
    if (lastSave === null) lastSave = at;
    else if (at - lastSave >= PROGRESS_EVERY_MS) {
      lastSave = at;
      get().saveProgress();
    }
    const { loopA, loopB } = get();
    if (loopA !== null && loopB !== null && el.currentTime >= loopB) el.currentTime = loopA;
  };
  const onFrame = (at: number) => {
    if (disposed) return;
    tick(at);
    frame = requestFrame?.(onFrame) ?? 0;
  };
  frame = requestFrame?.(onFrame) ?? 0;

  const unsubscribe = store.subscribe((s, prev) => {
    if (s.playToken !== prev.playToken || s.index !== prev.index || s.queue !== prev.queue) {
      loadSource();
    }
  });
  loadSource();

  return () => {
    // Leaving the player (for settings, say) keeps the place for coming back.
    if (engine.el === el) get().saveProgress();
    disposed = true;
    unsubscribe();
    clearSeekingTimer();
    cancelFrame(frame);
    for (const [type, handler] of Object.entries(handlers)) el.removeEventListener(type, handler);
    if (engine.el === el) engine.attach(null);
  };
}

/**
 * The player's hook: put `ref` on the one video element; `shown` tells whether
 * the picture may be shown (it stays transparent until each source's metadata).
 */
export function usePlayerVideo(): {
  ref: (el: HTMLVideoElement | null) => void;
  shown: boolean;
} {
  const [shown, setShown] = useState(false);
  const undo = useRef<(() => void) | null>(null);
  const ref = useCallback((el: HTMLVideoElement | null) => {
    undo.current?.();
    undo.current = el ? wireVideo(el, { onShown: setShown }) : null;
  }, []);
  return { ref, shown };
}
