// Page-wide services of the playback flow and the window modes, mounted once by
// the application root: the sleep-timer check, the last save when the window
// closes or the page goes away, always-on-top, the system media controls and the
// screen wake lock.
import { useEffect } from 'react';
import { engine } from '../engine/engine';
import { closeWindow, onCloseRequested, setKeepAwake } from '../shell';
import { saveDocument, useStore } from '../store';
import type { VideoFile } from '../store';
import { currentItem } from './select';
import { showsPortrait } from '../window/slice';

export const SLEEP_CHECK_MS = 1000;
/** Seek step of the system's seek-forward and seek-backward controls. */
export const MEDIA_KEY_SEEK = 10;

const get = useStore.getState;

/**
 * Records where the video was and writes the document at once: the usual save
 * waits 600 ms, which a page being torn down does not get. Nothing is written
 * before the stored document has been loaded, so an early unload cannot
 * replace it with the defaults.
 */
export function saveBeforeUnload(): void {
  const s = get();
  if (!s.ready) return;
  s.saveProgress();
  void saveDocument(get());
}

/**
 * Closes the window with nothing lost: the resume position and the document are
 * written first (the usual save could still be 600 ms away). The answer to the
 * host's close request, and what the close buttons do; the host takes a close
 * from the page that arrives while its request is open as the answer, so the
 * page asks only once it has saved. A page still loading has nothing to write.
 */
export async function saveAndClose(): Promise<void> {
  const s = get();
  if (s.ready) {
    s.saveProgress();
    await saveDocument(get());
  }
  await closeWindow().catch(() => {});
}

type ActionEntry = [MediaSessionAction, MediaSessionActionHandler];

/** Registers the media-key handlers; returns the function that removes them. */
export function installMediaSession(): () => void {
  const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
  if (!session) return () => {};
  const actions: ActionEntry[] = [
    ['play', () => engine.play()],
    ['pause', () => engine.pause()],
    ['previoustrack', () => get().prev()],
    ['nexttrack', () => get().next(false)],
    ['seekbackward', () => get().seekBy(-MEDIA_KEY_SEEK)],
    ['seekforward', () => get().seekBy(MEDIA_KEY_SEEK)],
  ];
  const installed: MediaSessionAction[] = [];
  for (const [action, handler] of actions) {
    try {
      session.setActionHandler(action, handler);
      installed.push(action);
    } catch {
      // An action this web view does not know.
    }
  }
  return () => {
    for (const action of installed) {
      try {
        session.setActionHandler(action, null);
      } catch {
        // Already gone.
      }
    }
  };
}

/** Shows the entry in the system's media overlay, or clears it. */
export function setMediaMetadata(entry: VideoFile | null): void {
  const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
  if (!session) return;
  try {
    session.metadata =
      entry && typeof MediaMetadata === 'function'
        ? new MediaMetadata({ title: entry.name, artist: 'Orvena' })
        : null;
  } catch {
    // Metadata is a courtesy to the desktop; playback does not depend on it.
  }
}

/**
 * Keeps the screen awake until the returned function is called. The host asks
 * the desktop itself: the web view's own wake lock is refused in this window,
 * and it would not reach a Wayland compositor. A desktop with nowhere to ask
 * leaves the screen free to dim; playback does not depend on it.
 */
export function holdWakeLock(): () => void {
  void setKeepAwake(true).catch(() => {});
  return () => void setKeepAwake(false).catch(() => {});
}

/** The flow's and the window modes' page-wide services; mount once at the root. */
export function useFlowServices(): void {
  const alwaysOnTop = useStore((s) => s.settings.alwaysOnTop);
  const mini = useStore((s) => s.mini);
  const playing = useStore((s) => s.playing);
  const sleepArmed = useStore((s) => s.sleepAt !== null);
  const current = useStore(currentItem);
  const portrait = useStore(showsPortrait);

  // Checked only while a sleep time is set: a player at rest wakes for nothing.
  useEffect(() => {
    if (!sleepArmed) return;
    const id = setInterval(() => get().checkSleep(), SLEEP_CHECK_MS);
    return () => clearInterval(id);
  }, [sleepArmed]);

  // pagehide rather than beforeunload: a beforeunload listener makes the web
  // view treat closing as something to confirm, which blocks automated closes.
  useEffect(() => {
    const onLeave = () => saveBeforeUnload();
    window.addEventListener('pagehide', onLeave);
    return () => window.removeEventListener('pagehide', onLeave);
  }, []);

  useEffect(() => onCloseRequested(() => void saveAndClose()), []);

  // The mini player keeps the window on top itself and applies the setting when
  // left; queued with the mode changes so it never lands in the middle of one.
  useEffect(() => {
    if (!mini) void get().applyAlwaysOnTop();
  }, [alwaysOnTop, mini]);

  // A video of the other shape in the mini player (the next one in the queue, or the size
  // known only after the switch) reshapes the window; an unknown size keeps it as it is.
  useEffect(() => {
    if (portrait !== null && get().mini) void get().fitMini();
  }, [portrait]);

  useEffect(() => installMediaSession(), []);
  useEffect(() => setMediaMetadata(current), [current]);

  useEffect(() => (playing ? holdWakeLock() : undefined), [playing]);
}
