import { describe, expect, it } from 'vitest';
import { createFrameClock } from './frames';

const VSYNC = 1000 / 60;

/**
 * A clock on a fake 60 Hz display for a video of the given frame rate: timers fire on time,
 * and frames asked for run at the next display refresh.
 */
function setup(fps: number, moving = true) {
  let now = 0;
  let requested = 0;
  let pending: ((now: number) => void)[] = [];
  let timers: { at: number; cb: () => void }[] = [];
  const state = { moving };
  const clock = createFrameClock({
    moving: () => state.moving,
    interval: () => 1000 / fps,
    requestFrame: (cb) => {
      requested++;
      return pending.push(cb);
    },
    cancelFrame: () => {
      pending = [];
    },
    setTimer: (cb, ms) => {
      const timer = { at: now + ms, cb };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => {
      timers = timers.filter((t) => t !== timer);
    },
  });
  const seen: number[] = [];
  const subscribe = (every?: () => number) => clock.subscribe((at) => seen.push(at), every);
  /** Runs `n` display refreshes, each after the timers due by then. */
  const frames = (n: number) => {
    for (let i = 0; i < n; i++) {
      const due = timers.filter((t) => t.at <= now);
      timers = timers.filter((t) => t.at > now);
      due.forEach((t) => t.cb());
      const run = pending;
      pending = [];
      run.forEach((cb) => cb(now));
      now += VSYNC;
    }
  };
  return { clock, seen, frames, state, subscribe, requested: () => requested };
}

describe('frame clock', () => {
  it.each([
    // video frame rate, ticks and frames asked for in 60 display refreshes (1 s)
    [30, 30],
    [25, 30],
    [60, 60],
    [120, 60],
  ])(
    'ticks at most at the video frame rate, asking for no frame it skips (%i fps)',
    (fps, ticks) => {
      const { seen, frames, subscribe, requested } = setup(fps);
      subscribe();
      frames(60);
      expect(seen).toHaveLength(ticks);
      expect(requested()).toBe(ticks);
    },
  );

  it('goes at the pace of its fastest subscriber', () => {
    const { seen, frames, subscribe, requested } = setup(30);
    const off = subscribe(() => 250);
    frames(60);
    expect(seen).toHaveLength(4);
    expect(requested()).toBe(4);
    // A subscriber that follows every video frame brings the clock back to the video's pace.
    subscribe();
    seen.length = 0;
    frames(60);
    expect(seen.length).toBeGreaterThanOrEqual(60); // two subscribers, 30 ticks each
    off();
  });

  it('ticks on the next frame after a wake, even between two video frames', () => {
    const { clock, seen, frames, subscribe } = setup(30);
    subscribe();
    frames(1); // ticked at 0
    clock.wake();
    frames(1); // one refresh later: too soon for the video, but something changed
    expect(seen).toEqual([0, VSYNC]);
  });

  it('gives a still picture its one frame and then rests', () => {
    const { clock, seen, frames, subscribe } = setup(30, false);
    subscribe();
    frames(1);
    expect(seen).toHaveLength(1);
    expect(clock.scheduled).toBe(false);
    clock.wake();
    frames(3);
    expect(seen).toHaveLength(2);
    expect(clock.scheduled).toBe(false);
  });

  it('asks for nothing once its last subscriber has gone', () => {
    const { clock, frames, subscribe } = setup(30);
    const off = subscribe(() => 250);
    frames(2);
    expect(clock.scheduled).toBe(true);
    off();
    expect(clock.scheduled).toBe(false);
  });
});
