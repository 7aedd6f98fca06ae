import { describe, expect, it } from 'vitest';
import type { Lang } from '../i18n';
import type { MediaFacts, MediaStream } from '../shell';
import {
  bitRateText,
  channelsText,
  codecText,
  describeFacts,
  frameRateText,
  infoText,
  sampleRateText,
} from './describe';

const stream = (fields: Partial<MediaStream>): MediaStream => ({
  index: 0,
  kind: 'video',
  codec: 'h264',
  codecName: '',
  profile: null,
  language: null,
  title: null,
  default: false,
  forced: false,
  channels: null,
  layout: null,
  sampleRate: null,
  width: null,
  height: null,
  pixelAspect: null,
  frameRate: null,
  bitDepth: null,
  hdr: null,
  attachedPic: false,
  ...fields,
});

describe('the numbers and names of file info', () => {
  it.each<[string, string, string]>([
    ['h264', 'High', 'H.264 (High)'],
    ['eac3', '', 'E-AC-3'],
    ['hdmv_pgs_subtitle', '', 'PGS'],
    ['prores', 'HQ', 'PRORES (HQ)'],
  ])('codec %s, profile "%s": %s', (codec, profile, expected) => {
    expect(codecText({ codec, profile: profile || null })).toBe(expected);
  });

  it.each<[string, string, Lang, string]>([
    ['bit rate below 1 Mb/s', bitRateText(192_400, 'en'), 'en', '192 kb/s'],
    ['bit rate in Mb/s', bitRateText(8_460_000, 'en'), 'en', '8.5 Mb/s'],
    ['Vietnamese decimal comma', bitRateText(8_460_000, 'vi'), 'vi', '8,5 Mb/s'],
    ['frame rate of film on video', frameRateText(24000 / 1001, 'en'), 'en', '23.976 fps'],
    ['a whole frame rate', frameRateText(25, 'en'), 'en', '25 fps'],
    ['sample rate', sampleRateText(44100, 'en'), 'en', '44.1 kHz'],
    ['channels with layout', channelsText(6, '5.1(side)', 'en'), 'en', '5.1(side) · 6 channels'],
    ['channels without layout', channelsText(2, null, 'vi'), 'vi', '2 kênh'],
    ['one channel', channelsText(1, 'mono', 'en'), 'en', 'mono · 1 channel'],
    ['no channel count', channelsText(null, 'stereo', 'en'), 'en', 'stereo'],
  ])('%s', (_, got, _lang, expected) => {
    expect(got).toBe(expected);
  });
});

const FACTS: MediaFacts = {
  duration: 3725,
  container: 'matroska,webm',
  containerName: 'Matroska / WebM',
  bitRate: 4_200_000,
  rotation: 90,
  chapters: [{ start: 0, end: 10, title: 'One' }],
  streams: [
    stream({
      kind: 'video',
      codec: 'hevc',
      profile: 'Main 10',
      width: 3840,
      height: 2160,
      frameRate: 23.976,
      pixelAspect: [4, 3],
      bitDepth: 10,
      hdr: 'pq',
      default: true,
    }),
    stream({ kind: 'video', codec: 'mjpeg', attachedPic: true, width: 600, height: 600 }),
    stream({
      kind: 'audio',
      codec: 'aac',
      profile: 'LC',
      language: 'eng',
      title: 'Director',
      channels: 2,
      layout: 'stereo',
      sampleRate: 48000,
      default: true,
    }),
    stream({ kind: 'audio', codec: 'ac3', language: 'vie', channels: 6, layout: '5.1(side)' }),
    stream({ kind: 'subtitle', codec: 'subrip', language: 'qaa', forced: true }),
    stream({ kind: 'attachment', codec: 'ttf' }),
  ],
};

describe('file info from the prober’s facts', () => {
  it('describes the file and each stream, cover art and attachments left out', () => {
    expect(infoText(describeFacts(FACTS, 'en'))).toBe(
      [
        'Container: Matroska / WebM',
        'Duration: 1:02:05',
        'Bit rate: 4.2 Mb/s',
        'Rotation: 90°',
        'Chapters: 1',
        '',
        'Video 1 · Default',
        'Codec: HEVC (Main 10)',
        'Resolution: 3840 × 2160',
        'Frame rate: 23.976 fps',
        'Pixel aspect: 4:3',
        'Bit depth: 10-bit',
        'Dynamic range: HDR (PQ)',
        '',
        'Audio 1 · Default',
        'Codec: AAC (LC)',
        'Channels: stereo · 2 channels',
        'Sample rate: 48 kHz',
        'Language: English',
        'Title: Director',
        '',
        'Audio 2',
        'Codec: AC-3',
        'Channels: 5.1(side) · 6 channels',
        'Language: Vietnamese',
        '',
        'Subtitle 1 · Forced',
        'Codec: SubRip',
        'Language: qaa',
      ].join('\n'),
    );
  });

  it('speaks the interface language and leaves out what the file lacks', () => {
    const sparse: MediaFacts = {
      ...FACTS,
      duration: null,
      bitRate: null,
      rotation: 0,
      chapters: [],
      containerName: '',
      streams: [
        stream({ kind: 'video', codec: 'vp9', pixelAspect: [1, 1] }),
        stream({ kind: 'audio', codec: 'opus', language: 'eng' }),
      ],
    };
    expect(describeFacts(sparse, 'vi')).toEqual([
      { title: '', rows: [{ label: 'Định dạng tệp', value: 'matroska,webm' }] },
      {
        title: 'Video 1',
        rows: [
          { label: 'Codec', value: 'VP9' },
          { label: 'Dải động', value: 'SDR' },
        ],
      },
      {
        title: 'Âm thanh 1',
        rows: [
          { label: 'Codec', value: 'Opus' },
          { label: 'Ngôn ngữ', value: 'Tiếng Anh' },
        ],
      },
    ]);
  });
});
