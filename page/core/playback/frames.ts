// The one frame loop of everything on the player that follows the video's time: the seek bar,
// the time readout and the subtitles. A paused picture does not move, so the loop runs only
// while the video plays or seeks, plus one frame after each change the element reports (a seek
// that landed, a new duration, more data buffered, a new source); a player at rest then
// schedules nothing at all.
import { engine } from '../engine/engine';

export type FrameTick = (now: number) => void;

export interface FrameClock {
  /** Calls `tick` on the next frame and then on every frame the clock runs; returns the undo. */
  subscribe(tick: FrameTick): () => void;
  /** Something changed: run one more frame (and keep running while `moving` says so). */
  wake(): void;
  /** Whether a frame is scheduled (tests). */
  readonly scheduled: boolean;
}

export interface FrameClockOptions {
  /** Whether frames must go on after this one. */
  moving: () => boolean;
  /**
   * The shortest time between two ticks while moving, in ms (the video's own frame time); a
   * display that refreshes faster gets no ticks in between. A wake always ticks.
   */
  interval?: () => number;
  requestFrame?: (cb: FrameTick) => number;
  cancelFrame?: (id: number) => void;
}

export function createFrameClock({
  moving,
  interval = () => 0,
  requestFrame = (cb) => requestAnimationFrame(cb),
  cancelFrame = (id) => cancelAnimationFrame(id),
}: FrameClockOptions): FrameClock {
  const ticks = new Set<FrameTick>();
  let frame: number | null = null;
  let woken = false;
  let last = -Infinity;

  const run = (now: number) => {
    frame = null;
    const going = moving();
    // Frames come at the display's rate; between two frames of the video nothing the ticks show
    // can have changed. Slack of a quarter frame keeps a 30 fps video on every other frame of a
    // 60 Hz display despite jitter.
    if (woken || !going || now - last >= interval() * 0.75) {
      woken = false;
      last = now;
      for (const tick of [...ticks]) tick(now);
    }
    if (going) schedule();
  };
  const schedule = () => {
    if (frame !== null || ticks.size === 0) return;
    frame = requestFrame(run);
  };

  return {
    subscribe(tick) {
      ticks.add(tick);
      woken = true;
      schedule();
      return () => {
        ticks.delete(tick);
        if (ticks.size === 0 && frame !== null) {
          cancelFrame(frame);
          frame = null;
        }
      };
    },
    wake: () => {
      woken = true;
      schedule();
    },
    get scheduled() {
      return frame !== null;
    },
  };
}

/** The player's clock: moving while the attached element plays, seeks or has a seek waiting. */
export const playerFrames: FrameClock = createFrameClock({
  moving: () => !engine.paused || engine.seeking || engine.pendingSeek !== null,
  interval: () => 1000 / engine.fps,
});
