import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { mkvFacts, videoFile } from '../../test/fixtures';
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

describe('the video’s own text tracks, read out of the file by the host', () => {
  const ass = (line: string, start: string) =>
    `[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\nDialogue: 0,${start},0:00:09.00,Default,,0,0,0,,${line}\n`;
  const stream = (index: number, codec: string, language: string, title: string | null = null) =>
    ({ index, kind: 'subtitle', codec, language, title }) as const;

  beforeEach(async () => {
    const { forgetFacts } = await import('../facts/facts');
    forgetFacts();
    applyLanguage('en');
    installFakeHost({
      find_subtitles: () => [],
      media_facts: () =>
        mkvFacts([
          { index: 0, kind: 'video', codec: 'h264' },
          { index: 1, kind: 'audio', codec: 'aac', language: 'eng' },
          stream(2, 'subrip', 'eng'),
          stream(3, 'hdmv_pgs_subtitle', 'eng'),
          stream(4, 'ass', 'vie', 'Signs'),
          stream(5, 'webvtt', 'fra'),
        ]),
      read_embedded_subtitle: ({ index }) => ({
        format: 'ass',
        text: ass(`stream ${String(index)}`, '0:00:02.00'),
      }),
    });
  });

  it('lists every text stream, pictures left out, and shows the chosen one’s cues', async () => {
    const { factsFor } = await import('../facts/facts');
    await factsFor(VIDEO);
    S().embeddedTracksLoaded();
    await settle();
    expect(S().subTracks.map((t) => [t.label, t.stream])).toEqual([
      ['English', 2],
      ['Signs (Vietnamese)', 4],
      ['French', 5],
    ]);
    // Only the stream that was ASS in the file goes to the styled renderer.
    for (const [at, text, styled] of [
      [1, 'stream 4', true],
      [2, 'stream 5', false],
      [0, 'stream 2', false],
    ] as const) {
      await S().selectSub(at);
      expect(S().subCues).toEqual([{ start: 2, end: 9, text }]);
      expect(S().subScript !== null).toBe(styled);
    }
    expect(S().progress[pathKey(VIDEO)].tracks).toEqual({ sub: '#0' });
  });

  it('takes the place of the engine’s tracks when the facts come later, and reads the shown one', async () => {
    S().addEmbeddedSubs([inside(0, 'en'), inside(1, 'vi')]);
    await S().selectSub(1);
    const { factsFor } = await import('../facts/facts');
    await factsFor(VIDEO);
    S().embeddedTracksLoaded();
    await settle();
    expect(S().subTracks.map((t) => t.stream)).toEqual([2, 4, 5]);
    expect(S().subIndex).toBe(1);
    expect(S().subCues.map((c) => c.text)).toEqual(['stream 4']);
  });
});

describe('the prober’s names and flags of the video’s own tracks', () => {
  const SCRIPT =
    '[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n';
  const facts = mkvFacts([
    { index: 0, kind: 'video', codec: 'h264' },
    { index: 1, kind: 'audio', codec: 'aac', language: 'eng', title: 'Director' },
    { index: 2, kind: 'audio', codec: 'ac3', language: 'vie', title: null },
    { index: 3, kind: 'subtitle', codec: 'subrip', language: 'eng', forced: false },
    {
      index: 4,
      kind: 'subtitle',
      codec: 'subrip',
      language: 'eng',
      title: 'Signs',
      forced: true,
    },
  ]);
  beforeEach(async () => {
    const { forgetFacts } = await import('../facts/facts');
    forgetFacts();
    installFakeHost({
      find_subtitles: () => [],
      media_facts: () => facts,
      read_embedded_subtitle: () => ({ format: 'ass', text: SCRIPT }),
    });
    const { engine } = await import('../engine/engine');
    // The element mangles the title and knows no language; the prober's answer is the one shown.
    vi.spyOn(engine, 'audioTracks', 'get').mockReturnValue([
      { index: 0, language: '', label: 'Dir?ctor', enabled: true },
      { index: 1, language: '', label: '', enabled: false },
    ]);
    vi.spyOn(engine, 'selectAudioTrack').mockImplementation(() => {});
  });

  it.each<[string, 'en' | 'vi', string, string, number, number]>([
    [
      'English interface: the English audio and its forced track',
      'en',
      'interface',
      'interface',
      0,
      1,
    ],
    ['Vietnamese audio preferred: the full English track', 'en', 'vi', 'interface', 1, 0],
    [
      'off unless forced, Vietnamese heard: no forced Vietnamese track, none',
      'vi',
      'interface',
      'forced',
      1,
      -1,
    ],
  ])('%s', async (_, lang, audioLanguage, subLanguage, audioIndex, subIndex) => {
    applyLanguage(lang);
    useStore.setState({ settings: { ...S().settings, audioLanguage, subLanguage } });
    await S().discoverSubs(videoFile(VIDEO));
    const { factsFor } = await import('../facts/facts');
    await factsFor(VIDEO);
    S().embeddedTracksLoaded();
    await settle();
    expect(S().audioIndex).toBe(audioIndex);
    await vi.waitFor(() => expect(S().subIndex).toBe(subIndex));
  });

  it('names audio tracks "Title (Language)" and marks a forced subtitle track', async () => {
    applyLanguage('en');
    const { factsFor } = await import('../facts/facts');
    await factsFor(VIDEO);
    S().embeddedTracksLoaded();
    await settle();
    expect(S().audioTracks.map((a) => a.label)).toEqual(['Director (English)', 'Vietnamese']);
    expect(S().subTracks.map((a) => a.label)).toEqual(['English', 'Signs (English) · Forced']);
  });
});
