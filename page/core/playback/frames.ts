// The one frame loop of everything on the player that follows the video's time: the seek bar,
// the time readout and the subtitles. A paused picture does not move, so the loop runs only
// while the video plays or seeks, plus one frame after each change the element reports (a seek
// that landed, a new duration, more data buffered, a new source); a player at rest then
// schedules nothing at all.
//
// While the video plays, the clock asks for a frame only when one of its subscribers can show
// something new: never more often than the video's own frames, and less often when every
// subscriber moves more slowly (a seek bar on a long video moves a pixel a second). The engine's
// memory grows with every frame the page draws while a video plays and comes back only when the
// video ends, so a frame not asked for is memory kept.
import { engine } from '../engine/engine';

export type FrameTick = (now: number) => void;

export interface FrameClock {
  /**
   * Calls `tick` on the next frame and then while the clock runs, at most every `every()` ms
   * while moving (by default the video's frame time); returns the undo.
   */
  subscribe(tick: FrameTick, every?: () => number): () => void;
  /** Something changed: run one more frame (and keep running while `moving` says so). */
  wake(): void;
  /** Whether a frame or the wait for one is scheduled (tests). */
  readonly scheduled: boolean;
}

export interface FrameClockOptions {
  /** Whether frames must go on after this one. */
  moving: () => boolean;
  /** The video's own frame time in ms: the shortest time between two ticks while moving. */
  interval?: () => number;
  requestFrame?: (cb: FrameTick) => number;
  cancelFrame?: (id: number) => void;
  setTimer?: (cb: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/**
 * How early a tick may come: a quarter of the step, at most half a display frame, so jitter
 * never pushes a tick a whole display frame late.
 */
const slack = (step: number) => Math.min(step / 4, 8);

export function createFrameClock({
  moving,
  interval = () => 0,
  requestFrame = (cb) => requestAnimationFrame(cb),
  cancelFrame = (id) => cancelAnimationFrame(id),
  setTimer = (cb, ms) => setTimeout(cb, ms),
  clearTimer = (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
}: FrameClockOptions): FrameClock {
  const ticks = new Map<FrameTick, (() => number) | undefined>();
  let frame: number | null = null;
  let timer: unknown = null;
  let woken = false;
  let last = -Infinity;

  /** The time between two ticks while moving: the slowest pace that still serves everyone. */
  const step = () => {
    const frameTime = interval();
    let wanted = Infinity;
    for (const every of ticks.values()) wanted = Math.min(wanted, every ? every() : frameTime);
    return Math.max(frameTime, Number.isFinite(wanted) ? wanted : frameTime);
  };

  const run = (now: number) => {
    frame = null;
    const going = moving();
    const pace = step();
    const wait = pace - slack(pace);
    const due = woken || !going || now - last >= wait;
    if (due) {
      woken = false;
      last = now;
      for (const tick of [...ticks.keys()]) tick(now);
    }
    if (going) schedule(due ? wait : wait - (now - last));
  };
  const schedule = (wait = 0) => {
    if (frame !== null || timer !== null || ticks.size === 0) return;
    if (wait <= 0) {
      frame = requestFrame(run);
      return;
    }
    timer = setTimer(() => {
      timer = null;
      schedule();
    }, wait);
  };
  const stop = () => {
    if (frame !== null) cancelFrame(frame);
    if (timer !== null) clearTimer(timer);
    frame = null;
    timer = null;
  };
  const wake = () => {
    woken = true;
    if (timer !== null) {
      clearTimer(timer);
      timer = null;
    }
    schedule();
  };

  return {
    subscribe(tick, every) {
      ticks.set(tick, every);
      wake();
      return () => {
        ticks.delete(tick);
        if (ticks.size === 0) stop();
      };
    },
    wake,
    get scheduled() {
      return frame !== null || timer !== null;
    },
  };
}

/** The player's clock: moving while the attached element plays, seeks or has a seek waiting. */
export const playerFrames: FrameClock = createFrameClock({
  moving: () => !engine.paused || engine.seeking || engine.pendingSeek !== null,
  interval: () => 1000 / engine.fps,
});
