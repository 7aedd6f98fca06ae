import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetWarmUp, warmUpMedia } from './warmUp';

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

  it('keeps its clip while the engine has not answered, however long that takes', () => {
    vi.useFakeTimers();
    const { made, revoke } = stubUrls();
    const load = vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
    warmUpMedia();
    vi.advanceTimersByTime(60_000);
    expect(made[0].getAttribute('src')).toBe('blob:warm');
    expect(load).not.toHaveBeenCalled();
    expect(revoke).not.toHaveBeenCalled();
  });
});
