import { afterEach, describe, expect, it } from 'vitest';
import { videoFile } from '../../test/fixtures';
import { keepSession, keptSession, takeCrashMark } from './session';

afterEach(() => {
  sessionStorage.clear();
  history.replaceState(null, '', '/');
});

describe('the session kept for a page that comes back after a crash', () => {
  const queue = [videoFile('/v/a.mp4', 10), videoFile('/v/b.mp4', 20)];

  it('keeps the queue and its entry, and forgets them with an empty queue', () => {
    keepSession({ queue, index: 1 });
    expect(keptSession()).toEqual({ queue, index: 1 });
    keepSession({ queue: [], index: -1 });
    expect(keptSession()).toBeNull();
  });

  it.each([
    ['not JSON', '{'],
    ['an index past the queue', JSON.stringify({ queue: [], index: 0 })],
    ['an entry without a path', JSON.stringify({ queue: [{ name: 'a' }], index: 0 })],
    ['a fractional index', JSON.stringify({ queue, index: 0.5 })],
  ])('gives nothing for %s', (_, text) => {
    sessionStorage.setItem('orvena.session', text);
    expect(keptSession()).toBeNull();
  });

  it('reads the crash mark once and takes it off the address', () => {
    expect(takeCrashMark()).toBe(false);
    history.replaceState(null, '', '/index.html#recovered');
    expect(takeCrashMark()).toBe(true);
    expect(location.hash).toBe('');
    expect(location.pathname).toBe('/index.html');
    expect(takeCrashMark()).toBe(false);
  });
});
