import { afterEach, describe, expect, it, vi } from 'vitest';
import { endWarmUp, resetWarmUp, warmUpMedia, WARM_UP_LIMIT_MS } from './warmUp';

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

  it.each([
    [
      'its first frame has loaded',
      (el: HTMLVideoElement) => el.dispatchEvent(new Event('loadeddata')),
    ],
    ['the engine refuses the clip', (el: HTMLVideoElement) => el.dispatchEvent(new Event('error'))],
    ['the engine never answers', () => vi.advanceTimersByTime(WARM_UP_LIMIT_MS)],
    ["the user's own video starts", () => endWarmUp()],
  ])('preloads one silent, detached clip and lets it go once %s', (_, settle) => {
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
    settle(el);
    expect(el.getAttribute('src')).toBeNull();
    expect(load).toHaveBeenCalled();
    expect(revoke).toHaveBeenCalledWith('blob:warm');
    expect(play).not.toHaveBeenCalled();
  });
});
