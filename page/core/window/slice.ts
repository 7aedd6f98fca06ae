import {
  maximizeWindow,
  setAlwaysOnTop,
  setFullscreen,
  setMinSize,
  setWindowSize,
  setWindowTracking,
  unmaximizeWindow,
  windowInfo,
  type WindowInfo,
} from '../shell';
import type { Slice } from '../store/slice';
import { unturned, uprightSize, type Size } from '../playback/upright';
import type { MediaFacts } from '../shell';
import type { WindowSlice } from './types';

/** Tracking comes back this long after the last mode was left, so the host never records their geometry. */
export const TRACKING_DELAY_MS = 700;
export const MINI_SIZE = { width: 480, height: 270 } as const;
export const MINI_MIN_SIZE = { width: 320, height: 180 } as const;
/** A video taller than wide gets the mini window on its side. */
export const MINI_PORTRAIT_SIZE = { width: 270, height: 480 } as const;
export const MINI_PORTRAIT_MIN_SIZE = { width: 180, height: 320 } as const;
export const NORMAL_SIZE = { width: 1280, height: 780 } as const;
export const NORMAL_MIN_SIZE = { width: 800, height: 500 } as const;

interface Geometry {
  width: number;
  height: number;
  maximized: boolean;
}

const ignore = () => {};

/** Whether the current video shows taller than wide once upright; null while its size is unknown. */
export function showsPortrait(s: {
  facts: MediaFacts | null;
  videoSize: Size | null;
}): boolean | null {
  if (!s.videoSize) return null;
  const upright = uprightSize(s.videoSize, unturned(s.facts, s.videoSize));
  return upright.h > upright.w;
}

/** The mini window's size and minimum size for a video of that shape. */
export function miniShape(portrait: boolean | null) {
  return portrait === true
    ? { size: MINI_PORTRAIT_SIZE, min: MINI_PORTRAIT_MIN_SIZE }
    : { size: MINI_SIZE, min: MINI_MIN_SIZE };
}

// Page-wide: the window's shape before the mini player, and the one pending
// re-enable of placement tracking.
let saved: Geometry | null = null;
let trackingTimer: ReturnType<typeof setTimeout> | undefined;
// Mode changes wait on the shell and the window manager. Run one at a time, each
// decides its target from the mode the previous one left, so two quick presses
// cannot interleave their window calls (a restored store over a mini window).
let modeChanges: Promise<void> = Promise.resolve();

function oneAtATime(change: () => Promise<void>): Promise<void> {
  const run = modeChanges.then(change);
  modeChanges = run.catch(ignore);
  return run;
}

function cancelTracking(): void {
  if (trackingTimer !== undefined) clearTimeout(trackingTimer);
  trackingTimer = undefined;
}

async function info(): Promise<WindowInfo | null> {
  try {
    return await windowInfo();
  } catch {
    return null;
  }
}

// Unmaximising is carried out by the window manager later; the restored size
// is only known once the window says it is no longer maximised.
async function unmaximized(): Promise<WindowInfo | null> {
  await unmaximizeWindow().catch(ignore);
  let now = await info();
  for (let i = 0; i < 10 && now?.maximized; i++) {
    await new Promise((r) => setTimeout(r, 30));
    now = await info();
  }
  return now;
}

/** Forgets the saved geometry and the pending timer (tests). */
export function resetWindowModes(): void {
  cancelTracking();
  saved = null;
  modeChanges = Promise.resolve();
}

export const createWindowSlice: Slice<WindowSlice> = (set, get) => {
  const armTracking = () => {
    cancelTracking();
    trackingTimer = setTimeout(() => {
      trackingTimer = undefined;
      const { fullscreen, mini } = get();
      if (!fullscreen && !mini) setWindowTracking(true).catch(ignore);
    }, TRACKING_DELAY_MS);
  };

  // The steps below run inside one queued change and call each other directly.
  const fullscreenTo = async (target: boolean) => {
    if (target && get().mini) await leaveMini();
    cancelTracking();
    if (target) await setWindowTracking(false).catch(ignore);
    await setFullscreen(target).catch(ignore);
    set({ fullscreen: target });
    if (!target) armTracking();
  };

  const leaveMini = async () => {
    set({ mini: false });
    const size = saved ?? NORMAL_SIZE;
    await setWindowSize(size.width, size.height).catch(ignore);
    await setMinSize(NORMAL_MIN_SIZE.width, NORMAL_MIN_SIZE.height).catch(ignore);
    await setAlwaysOnTop(get().settings.alwaysOnTop === true).catch(ignore);
    if (saved?.maximized) await maximizeWindow().catch(ignore);
    armTracking();
  };

  const enterMini = async () => {
    if (get().screen !== 'player') return;
    if (get().fullscreen) await fullscreenTo(false);
    cancelTracking();
    await setWindowTracking(false).catch(ignore);
    set({ mini: true });

    let now = await info();
    if (now?.fullscreen) {
      await setFullscreen(false).catch(ignore);
      now = await info();
    }
    const maximized = now?.maximized === true;
    if (maximized) now = await unmaximized();
    // The shell reports logical sizes, so they are stored as they come.
    const sized = now !== null && now.width > 0 && now.height > 0;
    saved =
      sized || maximized
        ? {
            width: sized ? now!.width : NORMAL_SIZE.width,
            height: sized ? now!.height : NORMAL_SIZE.height,
            maximized,
          }
        : null;
    await shapeMini();
    await setAlwaysOnTop(true).catch(ignore);
  };

  const shapeMini = async () => {
    const { size, min } = miniShape(showsPortrait(get()));
    await setMinSize(min.width, min.height).catch(ignore);
    await setWindowSize(size.width, size.height).catch(ignore);
  };

  return {
    fullscreen: false,
    mini: false,
    onTopAvailable: true,

    toggleFullscreen: (force) => oneAtATime(() => fullscreenTo(force ?? !get().fullscreen)),
    toggleMini: () => oneAtATime(() => (get().mini ? leaveMini() : enterMini())),
    fitMini: () => oneAtATime(async () => (get().mini ? shapeMini() : undefined)),
    applyAlwaysOnTop: () =>
      oneAtATime(async () => {
        const now = await info();
        if (typeof now?.alwaysOnTopAvailable === 'boolean') {
          set({ onTopAvailable: now.alwaysOnTopAvailable });
        }
        if (!get().mini) await setAlwaysOnTop(get().settings.alwaysOnTop === true).catch(ignore);
      }),
  };
};
