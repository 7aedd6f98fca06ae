import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetWarmUp, warmUpElement, warmUpMedia } from './warmUp';

describe('media warm-up', () => {
  afterEach(() => {
    resetWarmUp();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  function stubUrls() {
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: vi.fn(() => 'blob:warm'), revokeObjectURL: revoke });
    const made: HTMLVideoElement[] = [];
    const create = document.createElement.bind(document);
    vi.spyOn(document, 'createElement').mockImplementation((tag: string) => {
      const el = create(tag);
      if (el instanceof HTMLVideoElement) made.push(el);
      return el;
    });
    return { made, revoke };
  }

  it('preloads one silent, detached clip and keeps it however the engine answers', () => {
    vi.useFakeTimers();
    const { made, revoke } = stubUrls();
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play');
    const load = vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
    warmUpMedia();
    warmUpMedia(); // once per page
    expect(made).toHaveLength(1);
    const [el] = made;
    expect(el.muted).toBe(true);
    expect(el.getAttribute('src')).toBe('blob:warm');
    expect(el.isConnected).toBe(false);
    expect(warmUpElement()).toBe(el);
    // Its first frame, the engine reading on, a long wait: never taken apart.
    el.dispatchEvent(new Event('loadeddata'));
    vi.advanceTimersByTime(60_000);
    expect(el.getAttribute('src')).toBe('blob:warm');
    expect(load).not.toHaveBeenCalled();
    expect(revoke).not.toHaveBeenCalled();
    expect(play).not.toHaveBeenCalled();
  });
});
