import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  FIRST_FRAME_LIMIT_MS,
  firstFrame,
  holdUntilFirstFrame,
  resetFirstFrame,
} from './firstFrame';

const settled = async (p: Promise<void>) => {
  let done = false;
  void p.then(() => (done = true));
  await Promise.resolve();
  await Promise.resolve();
  return done;
};

describe('work held for a first frame', () => {
  afterEach(() => {
    resetFirstFrame();
    vi.useRealTimers();
  });

  it('runs at once when no source is loading', async () => {
    expect(await settled(firstFrame())).toBe(true);
  });

  it.each(['loadeddata', 'error', 'emptied', 'abort'])(
    'waits until the element fires %s',
    async (type) => {
      const el = document.createElement('video');
      holdUntilFirstFrame(el);
      const held = firstFrame();
      expect(await settled(held)).toBe(false);
      el.dispatchEvent(new Event(type));
      expect(await settled(held)).toBe(true);
    },
  );

  it('gives up after the limit, and a later source does not wait on an earlier one', async () => {
    vi.useFakeTimers();
    const a = document.createElement('video');
    holdUntilFirstFrame(a);
    const first = firstFrame();
    vi.advanceTimersByTime(FIRST_FRAME_LIMIT_MS);
    expect(await settled(first)).toBe(true);

    holdUntilFirstFrame(a);
    const forA = firstFrame();
    const b = document.createElement('video');
    holdUntilFirstFrame(b); // the next video releases what waited for the one before
    expect(await settled(forA)).toBe(true);
    const forB = firstFrame();
    a.dispatchEvent(new Event('loadeddata')); // the earlier element's late event holds on
    expect(await settled(forB)).toBe(false);
    b.dispatchEvent(new Event('loadeddata'));
    expect(await settled(forB)).toBe(true);
  });
});
