import { describe, expect, it } from 'vitest';
import { createFrameClock } from './frames';

/** A clock on fake frames of a 60 Hz display, for a video of the given frame rate. */
function setup(fps: number, moving = true) {
  const pending: ((now: number) => void)[] = [];
  const state = { moving };
  const clock = createFrameClock({
    moving: () => state.moving,
    interval: () => 1000 / fps,
    requestFrame: (cb) => pending.push(cb),
    cancelFrame: () => {},
  });
  const seen: number[] = [];
  clock.subscribe((now) => seen.push(now));
  let now = 0;
  const frames = (n: number) => {
    for (let i = 0; i < n; i++) {
      const cb = pending.shift();
      if (!cb) return;
      cb(now);
      now += 1000 / 60;
    }
  };
  return { clock, seen, frames, state };
}

describe('frame clock', () => {
  it.each([
    // video frame rate, ticks in 12 display frames at 60 Hz
    [30, 6],
    [25, 6],
    [60, 12],
    [120, 12],
  ])('ticks at most at the video frame rate while it plays (%i fps)', (fps, ticks) => {
    const { seen, frames } = setup(fps);
    frames(12);
    expect(seen).toHaveLength(ticks);
  });

  it('ticks on the next frame after a wake, even between two video frames', () => {
    const { clock, seen, frames } = setup(30);
    frames(1); // ticked at 0
    clock.wake();
    frames(1); // 16.7 ms later: too soon for the video, but something changed
    expect(seen).toEqual([0, 1000 / 60]);
  });

  it('gives a still picture its one frame and then rests', () => {
    const { clock, seen, frames, state } = setup(30, false);
    frames(1);
    expect(seen).toHaveLength(1);
    expect(clock.scheduled).toBe(false);
    state.moving = false;
    clock.wake();
    frames(3);
    expect(seen).toHaveLength(2);
    expect(clock.scheduled).toBe(false);
  });
});
