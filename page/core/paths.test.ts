import { describe, expect, it } from 'vitest';
import { withRecentOpened } from './queue/history';
import { pathKey, samePath } from './paths';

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
