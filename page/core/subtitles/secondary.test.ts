import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { videoFile } from '../../test/fixtures';
import { engine } from '../engine/engine';
import { pathKey } from '../paths';
import { perVideoReset, useStore } from '../store';
import { chooseSub2, nextSub2 } from '../tracks/choice';
import type { SubtitleTrack } from './types';

const S = () => useStore.getState();
const settle = () => new Promise((r) => setTimeout(r, 0));

const srt = (text: string) => `1\n00:00:01,000 --> 00:00:02,000\n${text}\n`;
const FILES: Record<string, string> = {
  '/v/Movie.en.srt': srt('Hello'),
  '/v/Movie.vi.srt': srt('Xin chào'),
  '/v/Movie.fr.srt': srt('Bonjour'),
};
const FOUND = Object.keys(FILES).map((path) => ({ path, name: path.slice(3) }));

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  installFakeHost({
    read_subtitle: ({ path }) => {
      const text = FILES[path as string];
      if (text === undefined) throw new Error('No such file');
      return text;
    },
    find_subtitles: () => FOUND,
  });
});

/** Opens the video as the queue does: the per-video reset, then discovery. */
async function open(path = '/v/Movie.mkv') {
  useStore.setState({ queue: [videoFile(path)], index: 0, ...perVideoReset() });
  await S().discoverSubs(videoFile(path));
  await settle();
}

const track = (id: string, path: string, embedded?: number): SubtitleTrack =>
  embedded === undefined ? { id, label: id, path } : { id, label: id, path: '', embedded };

describe('secondary line choice rules', () => {
  const tracks = [track('0', '/a.srt'), track('1', '/b.srt'), track('e', '', 2)];
  it.each([
    ['nothing remembered: off', -1, undefined, -1],
    ['remembered off', 0, '', -1],
    ['a remembered file', 0, '/b.srt', 1],
    ['a remembered track of the video', 0, '#2', 2],
    ['never the primary track', 1, '/b.srt', -1],
    ['a file that is gone', 0, '/gone.srt', -1],
  ])('%s', (_name, primary, remembered, want) => {
    expect(chooseSub2(tracks, primary, remembered)).toBe(want);
  });

  it.each([
    [3, -1, -1, 0],
    [3, 0, -1, 1],
    [3, 0, 1, 2],
    [3, 0, 2, -1],
    [3, 2, 1, -1],
    [1, 0, -1, -1],
    [0, -1, -1, -1],
  ])('with %i tracks, primary %i, after %i comes %i', (count, primary, current, want) => {
    expect(nextSub2(count, primary, current)).toBe(want);
  });
});

describe('secondary line in the store', () => {
  it('shows a second track beside the primary and remembers both for the video', async () => {
    await open();
    expect(S().subIndex).toBe(0); // English, the interface language
    await S().selectSub2(1);
    expect(S().sub2Index).toBe(1);
    expect(S().sub2Cues).toEqual([{ start: 1, end: 2, text: 'Xin chào' }]);
    expect(S().subCues[0].text).toBe('Hello');
    expect(S().progress[pathKey('/v/Movie.mkv')].tracks).toMatchObject({ sub2: '/v/Movie.vi.srt' });

    // Another video resets it; coming back restores it.
    await open('/v/Other.mkv');
    expect(S().sub2Index).toBe(-1);
    await open();
    expect(S().sub2Index).toBe(1);
    expect(S().sub2Cues[0].text).toBe('Xin chào');
  });

  it('refuses the primary track, and gives way when the primary takes its track', async () => {
    await open();
    await S().selectSub2(0);
    expect(S().sub2Index).toBe(-1);
    await S().selectSub2(2);
    await S().selectSub(2);
    expect(S().subIndex).toBe(2);
    expect(S().sub2Index).toBe(-1);
    expect(S().sub2Cues).toEqual([]);
    // And stays off next time rather than coming back over the primary line.
    expect(S().progress[pathKey('/v/Movie.mkv')].tracks).toMatchObject({
      sub: '/v/Movie.fr.srt',
      sub2: '',
    });
  });

  it('cycles past the primary track and ends at off, announcing each', async () => {
    await open();
    const toasts: string[] = [];
    const showToast = S().showToast;
    useStore.setState({ showToast: (text: string) => toasts.push(text) });
    for (let i = 0; i < 3; i++) {
      S().cycleSub2();
      await settle();
    }
    useStore.setState({ showToast });
    expect(toasts).toEqual([
      'Secondary subtitles: vi.srt',
      'Secondary subtitles: fr.srt',
      'Secondary subtitles off',
    ]);
    expect(S().sub2Index).toBe(-1);
  });

  it('keeps pointing at its track when the files found next to the video arrive before it', async () => {
    const path = '/v/Movie.mkv';
    useStore.setState({ queue: [videoFile(path)], index: 0, ...perVideoReset() });
    S().addEmbeddedSubs([track('embedded-0', '', 0), track('embedded-1', '', 1)]);
    await S().selectSub2(1);
    await S().discoverSubs(videoFile(path));
    await settle();
    expect(S().subTracks).toHaveLength(5);
    expect(S().subTracks[S().sub2Index].id).toBe('embedded-1');
  });
});

describe('sync by ear in the store', () => {
  it('sets the delay from one mark, the rate from a second, and remembers them for the video', async () => {
    await open();
    const time = vi.spyOn(engine, 'currentTime', 'get');
    const R = 25 / 23.976;
    S().startSync({ start: 100, end: 102, text: 'first' });
    time.mockReturnValue(100 / R + 2);
    S().markSync();
    expect(S().syncLine).toBeNull();
    expect(S().subScale).toBe(1);
    expect(S().subDelay).toBe(Math.round((100 / R + 2 - 100) * 1000));

    S().startSync({ start: 1300, end: 1302, text: 'second' });
    time.mockReturnValue(1300 / R + 2);
    S().markSync();
    expect(S().subScale).toBeCloseTo(1 / R, 9);
    expect(S().subDelay).toBe(2000);

    await open('/v/Other.mkv');
    expect([S().subDelay, S().subScale]).toEqual([0, 1]);
    await open();
    expect(S().subDelay).toBe(2000);
    expect(S().subScale).toBeCloseTo(1 / R, 9);

    S().resetSubTiming();
    expect([S().subDelay, S().subScale, S().syncMarks]).toEqual([0, 1, []]);
    time.mockRestore();
  });

  it('changes nothing for a mark beyond the delay limit', async () => {
    await open();
    vi.spyOn(engine, 'currentTime', 'get').mockReturnValue(50);
    S().setSubDelay(300);
    S().startSync({ start: 5, end: 6, text: 'far' });
    S().markSync();
    expect(S().subDelay).toBe(300);
    expect(S().syncMarks).toEqual([]);
    expect(S().syncLine).toBeNull();
  });
});
