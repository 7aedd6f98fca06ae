import { describe, expect, it } from 'vitest';
import { withRecentOpened } from './queue/history';
import { displayName, pathKey, pathText, samePath } from './paths';

describe('path keys', () => {
  it.each([
    ['/v/Movie.mp4', '\\v\\Movie.mp4'],
    ['/v/movie.mp4', '\\v\\movie.mp4'],
    ['C:/Videos/ÉTÉ.mkv', 'C:\\Videos\\ÉTÉ.mkv'],
    ['a\\b/c', 'a\\b\\c'],
  ])('%s keeps its letters and folds its slashes', (path, key) => {
    expect(pathKey(path)).toBe(key);
  });

  it('tells apart names that differ only in letter case', () => {
    expect(samePath('/v/Movie.mp4', '/v/movie.mp4')).toBe(false);
    expect(samePath('/v/movie.mp4', '\\v\\movie.mp4')).toBe(true);
  });

  it('keeps two history entries for two files that differ only in letter case', () => {
    const file = (path: string) => ({
      path,
      name: path.slice(3),
      size: 1,
      modified: 0,
      folder: '/v',
    });
    const one = withRecentOpened([], file('/v/Movie.mp4'), 1, pathKey);
    const both = withRecentOpened(one, file('/v/movie.mp4'), 2, pathKey);
    expect(both.map((r) => r.path)).toEqual(['/v/movie.mp4', '/v/Movie.mp4']);
  });
});

describe('paths holding bytes that are not UTF-8', () => {
  // The host's path form: byte b as U+10FF00 + b, so 0xE9 (Latin-1 é) is U+10FFE9.
  const cafe = '/v/caf\u{10FFE9}/na\u{10FFEF}ve.mp4';

  it.each([
    ['/v/Movie.mp4', '/v/Movie.mp4'],
    [cafe, '/v/caf\uFFFD/na\uFFFDve.mp4'],
    ['\u{10FF80}\u{10FFFF}', '\uFFFD\uFFFD'],
    // Only the escapes: a real U+FFFD, other private use and emoji are names of their own.
    ['\uFFFD \u{10FF7F} \u{F0000} \u{1F600} é', '\uFFFD \u{10FF7F} \u{F0000} \u{1F600} é'],
  ])('%s shows as %s', (path, shown) => {
    expect(pathText(path)).toBe(shown);
  });

  it('shows the last component of a file or a folder', () => {
    expect(displayName(cafe)).toBe('na\uFFFDve.mp4');
    expect(displayName('/v/caf\u{10FFE9}/')).toBe('caf\uFFFD');
  });

  it('keeps the escapes in keys: two files that show alike stay two files', () => {
    expect(pathKey(cafe)).toBe('\\v\\caf\u{10FFE9}\\na\u{10FFEF}ve.mp4');
    expect(samePath('/v/caf\u{10FFE9}.mp4', '/v/caf\uFFFD.mp4')).toBe(false);
  });
});
