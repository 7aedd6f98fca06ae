import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { videoFile } from '../../test/fixtures';
import { applyLanguage } from '../i18n';
import { pathKey } from '../paths';
import { perVideoReset, useStore } from '../store';
import type { SubtitleTrack } from '../subtitles/types';

const S = () => useStore.getState();
const settle = () => new Promise((r) => setTimeout(r, 0));
const SRT = '1\n00:00:01,000 --> 00:00:02,000\nHello\n';
const VIDEO = '/v/Movie.mkv';

const inside = (n: number, language: string): SubtitleTrack => ({
  id: `embedded-${n}`,
  label: language,
  path: '',
  embedded: n,
  language,
});

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  applyLanguage('vi');
  installFakeHost({
    find_subtitles: () => [
      { path: '/v/Movie.en.srt', name: 'Movie.en.srt' },
      { path: '/v/Movie.fr.srt', name: 'Movie.fr.srt' },
    ],
    read_subtitle: () => SRT,
  });
  useStore.setState({ queue: [videoFile(VIDEO)], index: 0, progress: {}, ...perVideoReset() });
});

const labels = () => S().subTracks.map((t) => t.label);

describe('files next to the video and the video’s own tracks, in either order', () => {
  it.each([
    ['files first', true],
    ['own tracks first', false],
  ])(
    '%s: files are listed first and the track in the language is chosen',
    async (_, filesFirst) => {
      if (filesFirst) await S().discoverSubs(videoFile(VIDEO));
      S().addEmbeddedSubs([inside(0, 'en'), inside(1, 'vi')]);
      if (!filesFirst) await S().discoverSubs(videoFile(VIDEO));
      await settle();
      expect(labels()).toEqual(['en.srt', 'fr.srt', 'en', 'vi']);
      expect(S().subIndex).toBe(3);
    },
  );

  it('a file chosen by the user stays chosen when the video’s own tracks arrive', async () => {
    await S().discoverSubs(videoFile(VIDEO));
    await S().selectSub(1);
    S().addEmbeddedSubs([inside(0, 'vi')]);
    await settle();
    expect(S().subIndex).toBe(1);
    expect(S().progress[pathKey(VIDEO)].tracks).toEqual({ sub: '/v/Movie.fr.srt' });
  });

  it('a remembered track of the video wins once it is known', async () => {
    useStore.setState({
      progress: { [pathKey(VIDEO)]: { pos: 40, dur: 90, at: 1, tracks: { sub: '#0' } } },
    });
    await S().discoverSubs(videoFile(VIDEO));
    await settle();
    S().addEmbeddedSubs([inside(0, 'en'), inside(1, 'vi')]);
    await settle();
    expect(S().subIndex).toBe(2);
  });
});
