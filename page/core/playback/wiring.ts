// Connects the player's one video element to the engine and the store. Three
// parts share only the element and the path of the source it holds: loading
// the entry the store selects, mirroring the element's events into the store,
// and the loop that records progress and keeps the A-B loop.
import { useCallback, useRef, useState } from 'react';
import { engine, isSubtitleKind } from '../engine/engine';
import { mediaErrorKey } from '../engine/errors';
import { mediaUrl } from '../engine/mediaUrl';
import { t, type MessageKey } from '../i18n';
import { pathKey } from '../paths';
import { resumePosition } from '../queue/history';
import { currentItem } from '../queue/select';
import { clockText } from '../queue/text';
import { setWindowTitle } from '../shell';
import { useStore } from '../store';
import { playerFrames } from './frames';
import { createRepairs, type Repairs } from './repair';

/** A seek shows the spinner only when it takes longer than this. */
export const BUFFERING_DELAY_MS = 250;
/** Progress is recorded this often while playing, in page time. */
export const PROGRESS_EVERY_MS = 5000;
/** How long playback may wait with the next second at hand before it is started again. */
export const STALL_NUDGE_MS = 800;
/**
 * A source that has delivered data but still has no metadata this long after the engine says
 * the data stopped coming (its `stalled` event, about three seconds) cannot be played.
 */
export const NO_METADATA_AFTER_DATA_MS = 500;
/** A source that delivers nothing at all for this long cannot be read. */
export const NO_DATA_MS = 20000;
/** How often a source without metadata is looked at while it loads. */
export const LOADING_CHECK_MS = 1000;
/** Restarts of a stalled playback per source, so a real fault still shows as one. */
const NUDGES_PER_SOURCE = 3;
/** The element's readiness from which playback can go on. */
const HAVE_FUTURE_DATA = 3;

export interface WireOptions {
  /** Told whether the picture may be shown: false from a source change until its metadata. */
  onShown?: (shown: boolean) => void;
  /** Schedules the per-frame loop; animation frames unless told otherwise (tests). */
  requestFrame?: (cb: (now: number) => void) => number;
  cancelFrame?: (id: number) => void;
  /** Page time in milliseconds, on the animation frames' clock (tests). */
  now?: () => number;
  /** Repaired copies of refused files; one set for the page's life unless told (tests). */
  repairs?: Repairs;
}

const pageRepairs = createRepairs();

const get = useStore.getState;
const update = useStore.setState;

/** What the source loader knows and the event mirror asks about. */
interface SourceState {
  /** Path whose address was last given to the element; null while one is looked up. */
  readonly path: string | null;
  /** The entry start (play token and path) that source belongs to; "" once stopped. */
  readonly key: string;
}

/** Gives the element the store's current entry, now and whenever the selection changes. */
function loadSources(show: (shown: boolean) => void): { source: SourceState; stop: () => void } {
  const source = { path: null as string | null, key: '' };
  let loadKey = '';
  let stopped = false;

  const load = () => {
    const s = get();
    const item = currentItem(s);
    const key = item ? `${s.playToken}\n${item.path}` : '';
    if (key === loadKey) return;
    loadKey = key;
    source.path = null;
    engine.sourceChanged();
    show(false);
    if (!item) {
      engine.setSource(null);
      return;
    }
    setWindowTitle(item.name).catch(() => {});
    // The entry that was playing when the page's process crashed is shown with its error,
    // not opened again.
    if (s.held) {
      engine.setSource(null);
      return;
    }
    void mediaUrl(item.path).then((url) => {
      // A later entry may have started while the address was looked up.
      if (stopped || loadKey !== key) return;
      if (url === null) {
        // Nothing can play it; the previous video must not go on behind the error.
        engine.setSource(null);
        update({ error: 'errNetwork', loading: false, playing: false });
        return;
      }
      source.path = item.path;
      source.key = key;
      engine.setSource(url);
      engine.setRate(get().rate);
    });
  };

  const unsubscribe = useStore.subscribe((s, prev) => {
    if (s.playToken !== prev.playToken || s.index !== prev.index || s.queue !== prev.queue) load();
  });
  load();
  return {
    source,
    stop: () => {
      stopped = true;
      source.key = '';
      unsubscribe();
    },
  };
}

/** The element's picture size, or null while it does not know it yet (never 0 × 0). */
function videoSizeOf(el: HTMLVideoElement): { w: number; h: number } | null {
  return el.videoWidth > 0 && el.videoHeight > 0 ? { w: el.videoWidth, h: el.videoHeight } : null;
}

/** Mirrors the element's events into the store; returns the function that stops it. */
function mirrorEvents(
  el: HTMLVideoElement,
  source: SourceState,
  show: (shown: boolean) => void,
  onTime: () => void,
  repairs: Repairs,
): () => void {
  let seekingTimer: ReturnType<typeof setTimeout> | undefined;
  const clearSeekingTimer = () => {
    if (seekingTimer !== undefined) clearTimeout(seekingTimer);
    seekingTimer = undefined;
  };

  // Between a switch and the new source, the element still plays the old one;
  // its time, errors and end must not be taken for the new entry's.
  const holdsCurrent = () => source.path !== null && source.path === currentItem(get())?.path;

  // The source start whose metadata arrived: a file that got that far was not refused.
  let metadataKey = '';
  const showError = (key: MessageKey) => update({ error: key, loading: false, playing: false });
  // A file the engine refuses before its metadata gets one try with a repaired copy as the
  // element's source, with the spinner meanwhile; only the source changes, never the entry.
  const refused = (key: MessageKey) => {
    const at = source.key;
    const path = source.path;
    const copy = path !== null && metadataKey !== at ? repairs.attempt(at, path, key) : null;
    if (copy === null) return showError(key);
    void copy.then((url) => {
      if (source.key !== at || !holdsCurrent()) return;
      if (url === null) return showError(key);
      engine.setSource(url);
      engine.setRate(get().rate);
    });
  };

  const late = watchLateTracks(el, source);
  const stalls = guardStalls(el);
  const loading = guardLoading(el, (key) => {
    if (!holdsCurrent()) return;
    // The engine might still come up with something; nothing should play behind the panel.
    engine.setSource(null);
    refused(key);
  });

  const handlers: Record<string, () => void> = {
    loadedmetadata: () => {
      const s = get();
      const item = currentItem(s);
      // Metadata of a source the element is about to give up.
      if (!item || item.path !== source.path) return;
      engine.loadedPath = item.path;
      metadataKey = source.key;
      show(true);
      const duration = Number.isFinite(el.duration) ? el.duration : 0;
      update({
        duration,
        videoSize: videoSizeOf(el),
        loading: false,
      });
      engine.setRate(s.rate);
      const restart = late.metadataLoaded();
      // Tracks are settled before the resume seek, so it lands in the chosen streams.
      s.embeddedTracksLoaded();
      if (restart) {
        // The same entry loaded again: back where it was, as it was, without a word.
        engine.seek(restart.at);
        if (restart.play) engine.play();
        return;
      }
      const pos = s.settings.resume
        ? resumePosition(s.progress[pathKey(item.path)], duration)
        : null;
      if (pos !== null) {
        engine.seek(pos);
        // The toast outlives a switch to another video; starting over is for this one only.
        const shownFor = source.key;
        const startOver = () => {
          if (source.key === shownFor) get().seek(0);
        };
        s.showToast(t('resumedAt', { time: clockText(pos) }), t('startOver'), startOver);
      }
      engine.play();
    },
    // Some sources (HEVC in MP4) report 0 × 0 at their metadata and their real size with the
    // first frames; a size that changes mid-stream arrives the same way.
    resize: () => {
      if (!holdsCurrent()) return;
      const size = videoSizeOf(el);
      if (size) update({ videoSize: size });
    },
    error: () => {
      if (!el.getAttribute('src') || !holdsCurrent()) return;
      refused(mediaErrorKey(el.error?.code));
    },
    play: () => {
      update({ playing: true });
      engine.probeFps();
    },
    pause: () => {
      // The stall guard's pause is followed at once by a play.
      if (stalls.nudging()) return;
      update({ playing: false });
      get().saveProgress();
    },
    timeupdate: () => {
      // A source loading again reports 0 until it is back at its place.
      if (!holdsCurrent() || late.restarting()) return;
      update({ position: el.currentTime });
      // A hidden window runs no animation frames, but time updates still come.
      onTime();
    },
    durationchange: () => {
      if (holdsCurrent() && Number.isFinite(el.duration)) update({ duration: el.duration });
    },
    seeking: () => {
      clearSeekingTimer();
      seekingTimer = setTimeout(() => {
        seekingTimer = undefined;
        if (el.seeking) update({ buffering: true });
      }, BUFFERING_DELAY_MS);
    },
    seeked: () => {
      clearSeekingTimer();
      engine.onSeeked();
      if (!el.seeking) update({ buffering: false, position: el.currentTime });
    },
    waiting: () => update({ buffering: true }),
    playing: () => update({ buffering: false, loading: false }),
    canplay: () => update({ buffering: false }),
    ended: () => {
      // An end reported while the next source loads is the previous video's.
      if (holdsCurrent() && engine.loadedPath === source.path) get().videoEnded();
    },
  };
  for (const [type, handler] of Object.entries(handlers)) el.addEventListener(type, handler);
  for (const type of WAKING_EVENTS) el.addEventListener(type, playerFrames.wake);
  return () => {
    clearSeekingTimer();
    late.stop();
    stalls.stop();
    loading.stop();
    for (const [type, handler] of Object.entries(handlers)) el.removeEventListener(type, handler);
    for (const type of WAKING_EVENTS) el.removeEventListener(type, playerFrames.wake);
  };
}

const HAVE_NOTHING = 0;
const NETWORK_EMPTY = 0;

/**
 * Some files leave the engine loading for ever without a word: an MP4 whose index was never
 * written (an unfinished download or recording) is read to its end and then waits, and a
 * damaged WebM can make it give up its load without an error. Until a source has its metadata
 * this calls `fail` with the message to show once the engine has plainly stopped: it has read
 * data and then reported that no more comes, it has dropped the load, or it has read nothing
 * at all for a long time. A slow disk or share that is still delivering keeps sending progress.
 */
function guardLoading(
  el: HTMLVideoElement,
  fail: (key: 'errFormat' | 'errDecode' | 'errNetwork') => void,
): { stop: () => void } {
  let timer: ReturnType<typeof setInterval> | undefined;
  let verdict: ReturnType<typeof setTimeout> | undefined;
  let sawData = false;
  let lastData = 0;
  const idle = () => {
    if (timer !== undefined) clearInterval(timer);
    if (verdict !== undefined) clearTimeout(verdict);
    timer = verdict = undefined;
  };
  const waitingForMetadata = () =>
    el.getAttribute('src') !== null && el.readyState === HAVE_NOTHING && !el.error;
  const check = () => {
    if (!waitingForMetadata()) return idle();
    if (el.networkState === NETWORK_EMPTY) {
      idle();
      fail('errDecode');
    } else if (!sawData && Date.now() - lastData >= NO_DATA_MS) {
      idle();
      fail('errNetwork');
    }
  };
  const started = () => {
    idle();
    sawData = false;
    lastData = Date.now();
    if (el.getAttribute('src') === null) return;
    timer = setInterval(check, LOADING_CHECK_MS);
  };
  const progress = () => {
    sawData = true;
    lastData = Date.now();
    if (verdict !== undefined) clearTimeout(verdict);
    verdict = undefined;
  };
  const stalled = () => {
    if (!sawData || !waitingForMetadata() || verdict !== undefined) return;
    const since = lastData;
    verdict = setTimeout(() => {
      verdict = undefined;
      if (waitingForMetadata() && lastData === since) {
        idle();
        fail('errFormat');
      }
    }, NO_METADATA_AFTER_DATA_MS);
  };
  const listeners: [string, () => void][] = [
    ['loadstart', started],
    ['progress', progress],
    ['stalled', stalled],
    ['loadedmetadata', idle],
    ['error', idle],
    ['emptied', idle],
  ];
  for (const [type, fn] of listeners) el.addEventListener(type, fn);
  return {
    stop: () => {
      idle();
      for (const [type, fn] of listeners) el.removeEventListener(type, fn);
    },
  };
}

/** Whether the media from `t` on is buffered for a second, or to the end. */
function bufferedAhead(el: HTMLVideoElement, t: number): boolean {
  const ranges = el.buffered;
  if (!ranges) return false;
  const need = Number.isFinite(el.duration) ? Math.min(el.duration, t + 1) : t + 1;
  for (let i = 0; i < ranges.length; i++) {
    if (ranges.start(i) <= t && ranges.end(i) >= need - 0.05) return true;
  }
  return false;
}

/**
 * The engine sometimes stops to buffer a file it has already read to the end (its
 * copy of the file reports a late, low fill level after the last one) and then waits
 * for ever with the data at hand. Playback that waits that way is paused and played
 * again, which ends the wait; a few times per source, so a real fault still shows.
 */
function guardStalls(el: HTMLVideoElement): { nudging: () => boolean; stop: () => void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let nudges = 0;
  let nudging = false;
  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  // Looks again while the element waits: a wait for data that is still coming is left alone.
  const waiting = () => {
    cancel();
    const at = el.currentTime;
    timer = setTimeout(() => {
      timer = undefined;
      if (el.paused || el.seeking || el.ended || el.readyState >= HAVE_FUTURE_DATA) return;
      if (el.currentTime !== at || !bufferedAhead(el, at)) {
        waiting();
        return;
      }
      if (nudges >= NUDGES_PER_SOURCE) return;
      nudges++;
      nudging = true;
      el.pause();
      engine.play();
    }, STALL_NUDGE_MS);
  };
  const played = () => {
    nudging = false;
  };
  const fresh = () => {
    cancel();
    nudges = 0;
  };
  const listeners: [string, () => void][] = [
    ['waiting', waiting],
    ['playing', cancel],
    ['seeking', cancel],
    ['play', played],
    ['emptied', fresh],
    ['loadstart', fresh],
  ];
  for (const [type, fn] of listeners) el.addEventListener(type, fn);
  return {
    nudging: () => nudging,
    stop: () => {
      cancel();
      for (const [type, fn] of listeners) el.removeEventListener(type, fn);
    },
  };
}

/** The element's audio track list, where the engine has one. */
const audioTrackList = (el: HTMLVideoElement): EventTarget | undefined =>
  (el as unknown as { audioTracks?: EventTarget }).audioTracks;

/**
 * Tracks the engine announces after the metadata. It may come upon a stream only then
 * (a subtitle stream whose first packet lies further into the file), and such a track
 * joins the lists when it does. But the engine drops the samples of a subtitle stream
 * it has not announced yet, the stream's header among them, and such a track never
 * gets a cue: once it is the one shown, the source is loaded again (once per entry)
 * and playback goes on from the same place.
 */
function watchLateTracks(
  el: HTMLVideoElement,
  source: SourceState,
): {
  /** Called with each metadata of the current source; tells where a restart goes on. */
  metadataLoaded: () => { at: number; play: boolean } | null;
  restarting: () => boolean;
  stop: () => void;
} {
  /** The source whose metadata arrived; tracks added after it are late. */
  let loadedKey = '';
  let restartedKey = '';
  let restart: { at: number; play: boolean } | null = null;
  const lateTracks = new WeakSet<TextTrack>();

  const restartIfShownLate = () => {
    const s = get();
    const n = s.subTracks[s.subIndex]?.embedded;
    const track = n === undefined ? undefined : el.textTracks?.[n];
    if (!track || !lateTracks.has(track) || restartedKey === source.key) return;
    restartedKey = source.key;
    loadedKey = '';
    restart = { at: el.currentTime, play: !el.paused };
    engine.reload();
  };

  let checkQueued = false;
  const trackAdded = (e: Event) => {
    if (!source.key || loadedKey !== source.key) return;
    const track = (e as TrackEvent).track as TextTrack | null;
    if (track && isSubtitleKind(track)) lateTracks.add(track);
    if (checkQueued) return;
    checkQueued = true;
    queueMicrotask(() => {
      checkQueued = false;
      if (loadedKey !== source.key || source.path !== currentItem(get())?.path) return;
      get().embeddedTracksLoaded();
      restartIfShownLate();
    });
  };
  const lists = [el.textTracks, audioTrackList(el)].filter(
    (l): l is EventTarget => typeof (l as EventTarget | undefined)?.addEventListener === 'function',
  );
  for (const list of lists) list.addEventListener('addtrack', trackAdded);
  // The user may choose a late track later.
  const unsubscribe = useStore.subscribe((s, prev) => {
    if (s.subIndex !== prev.subIndex && loadedKey === source.key) restartIfShownLate();
  });

  return {
    metadataLoaded: () => {
      loadedKey = source.key;
      const going = restartedKey === source.key ? restart : null;
      restart = null;
      return going;
    },
    restarting: () => restart !== null,
    stop: () => {
      unsubscribe();
      for (const list of lists) list.removeEventListener('addtrack', trackAdded);
    },
  };
}

/** What changes a still picture's readouts: its time, length, buffered part or source. */
const WAKING_EVENTS = [
  'play',
  'seeking',
  'seeked',
  'timeupdate',
  'durationchange',
  'loadedmetadata',
  'progress',
  'emptied',
] as const;

/** The A-B loop's two points, when both are set. */
function loop(): { a: number; b: number } | null {
  const { loopA, loopB } = get();
  return loopA !== null && loopB !== null ? { a: loopA, b: loopB } : null;
}

/**
 * Records progress every few seconds of play and keeps the A-B loop. Time updates (`tick`, four
 * a second, which a hidden window still gets) carry the saves; animation frames run only while
 * a playing video has both loop points, so the loop's end is caught within a frame: every frame
 * the page draws while a video plays costs memory until the video ends (see the frame clock).
 */
function runFrameLoop(
  el: HTMLVideoElement,
  options: WireOptions,
): { tick: () => void; stop: () => void } {
  const hasFrames = typeof requestAnimationFrame === 'function';
  const requestFrame =
    options.requestFrame ??
    (hasFrames ? (cb: (now: number) => void) => requestAnimationFrame(cb) : undefined);
  const cancelFrame =
    options.cancelFrame ?? (hasFrames ? (id: number) => cancelAnimationFrame(id) : () => {});
  const now = options.now ?? (() => performance.now());
  let lastSave: number | null = null;
  let frame: number | null = null;
  let stopped = false;
  // Page time between saves comes from the frames' own timestamps, which share
  // the clock of performance.now().
  const step = (at: number) => {
    if (stopped || el.paused) return;
    if (lastSave === null) lastSave = at;
    else if (at - lastSave >= PROGRESS_EVERY_MS) {
      lastSave = at;
      get().saveProgress();
    }
    const ab = loop();
    if (ab && el.currentTime >= ab.b) engine.seek(ab.a);
  };
  const start = () => {
    if (stopped || frame !== null || !requestFrame || el.paused || !loop()) return;
    frame = requestFrame(onFrame);
  };
  const onFrame = (at: number) => {
    frame = null;
    if (stopped) return;
    step(at);
    start();
  };
  start();
  el.addEventListener('play', start);
  const unsubscribe = useStore.subscribe((s, prev) => {
    if (s.loopA !== prev.loopA || s.loopB !== prev.loopB) start();
  });
  return {
    tick: () => step(now()),
    stop: () => {
      stopped = true;
      unsubscribe();
      el.removeEventListener('play', start);
      if (frame !== null) cancelFrame(frame);
      frame = null;
    },
  };
}

/**
 * Wires a video element for as long as the player shows it; returns the
 * function that undoes everything. The element must not be wired twice at once.
 */
export function wireVideo(el: HTMLVideoElement, options: WireOptions = {}): () => void {
  const show = (shown: boolean) => options.onShown?.(shown);
  engine.attach(el);
  engine.setVolume(get().settings.volume, get().settings.muted);
  // The store keeps boost and night mode across player visits; a new element
  // gets them back (neutral values build no graph).
  engine.setFx(get().boost, get().night);

  const loader = loadSources(show);
  const loop = runFrameLoop(el, options);
  const stopEvents = mirrorEvents(
    el,
    loader.source,
    show,
    loop.tick,
    options.repairs ?? pageRepairs,
  );

  return () => {
    // Leaving the player (for settings, say) keeps the place for coming back.
    if (engine.holds(el)) get().saveProgress();
    loader.stop();
    stopEvents();
    loop.stop();
    if (engine.holds(el)) {
      // An element leaving the page would otherwise keep its decoders and buffers until it is
      // collected; the player coming back loads the entry again anyway.
      engine.setSource(null);
      engine.attach(null);
    }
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
