// The file info dialog's text: what the prober says of a file, as labelled lines in the
// interface language. Pure, so the dialog and "Copy all" show the same words.
import { t, type Lang, type MessageKey } from '../i18n';
import type { MediaFacts, MediaStream } from '../shell';
import { clockText } from '../text';
import { languageName } from '../tracks/choice';

export interface InfoRow {
  label: string;
  value: string;
}

export interface InfoSection {
  /** "" for the rows about the whole file. */
  title: string;
  rows: InfoRow[];
}

/** Names people know codecs by; the prober's short name, upper-cased, for the rest. */
const CODEC_NAMES: Readonly<Record<string, string>> = {
  h264: 'H.264',
  hevc: 'HEVC',
  av1: 'AV1',
  vp8: 'VP8',
  vp9: 'VP9',
  mpeg4: 'MPEG-4',
  mpeg2video: 'MPEG-2',
  aac: 'AAC',
  ac3: 'AC-3',
  eac3: 'E-AC-3',
  dts: 'DTS',
  truehd: 'TrueHD',
  mp3: 'MP3',
  opus: 'Opus',
  vorbis: 'Vorbis',
  flac: 'FLAC',
  subrip: 'SubRip',
  ass: 'ASS',
  ssa: 'SSA',
  webvtt: 'WebVTT',
  mov_text: 'MP4 text',
  hdmv_pgs_subtitle: 'PGS',
  dvd_subtitle: 'VobSub',
  dvb_subtitle: 'DVB',
};

/** A value the prober gave: a finite number (a file lacking it gives null). */
const given = (v: number | null | undefined): v is number =>
  typeof v === 'number' && Number.isFinite(v);

/** Numbers as the interface language writes them, at most `digits` decimals. */
function num(n: number, lang: Lang, digits = 0): string {
  return n.toLocaleString(lang, { maximumFractionDigits: digits, useGrouping: false });
}

/** "H.264 (High)": the codec and, when the file names one, its profile. */
export function codecText(stream: Pick<MediaStream, 'codec' | 'profile'>): string {
  const name = CODEC_NAMES[stream.codec] ?? stream.codec.toUpperCase();
  const profile = stream.profile?.trim();
  return profile ? `${name} (${profile})` : name;
}

/** Bits per second in kb/s below 1 Mb/s, else in Mb/s with one decimal. */
export function bitRateText(bps: number, lang: Lang): string {
  if (bps < 1_000_000) return `${num(Math.round(bps / 1000), lang)} kb/s`;
  return `${num(bps / 1_000_000, lang, 1)} Mb/s`;
}

/** Up to three decimals, as "23.976 fps" or "25 fps". */
export function frameRateText(fps: number, lang: Lang): string {
  return `${num(fps, lang, 3)} fps`;
}

/** "48 kHz", "44.1 kHz". */
export function sampleRateText(hz: number, lang: Lang): string {
  return `${num(hz / 1000, lang, 1)} kHz`;
}

/** "5.1(side) · 6 channels"; the count alone when the file names no layout. */
export function channelsText(channels: number | null, layout: string | null, lang: Lang): string {
  const count = !given(channels)
    ? ''
    : channels === 1
      ? t('oneChannel', undefined, lang)
      : t('channelsN', { n: channels }, lang);
  const named = layout?.trim() ?? '';
  return [named, count].filter(Boolean).join(' · ');
}

/** The language's name in the interface language, with the file's tag when it has no name. */
function languageText(tag: string | null, lang: Lang): string {
  const clean = tag?.trim() ?? '';
  return clean ? languageName(clean, lang) || clean : '';
}

const HDR_NAMES: Readonly<Record<'pq' | 'hlg', string>> = { pq: 'HDR (PQ)', hlg: 'HDR (HLG)' };

/** The rows of one stream; a value the file lacks is left out. */
function streamRows(s: MediaStream, lang: Lang): InfoRow[] {
  const rows: [MessageKey, string][] = [['codec', codecText(s)]];
  if (s.kind === 'video') {
    if (given(s.width) && given(s.height)) rows.push(['resolution', `${s.width} × ${s.height}`]);
    if (given(s.frameRate) && s.frameRate > 0)
      rows.push(['frameRate', frameRateText(s.frameRate, lang)]);
    if (s.pixelAspect && s.pixelAspect[0] !== s.pixelAspect[1])
      rows.push(['pixelAspect', `${s.pixelAspect[0]}:${s.pixelAspect[1]}`]);
    if (given(s.bitDepth)) rows.push(['bitDepth', t('bitsN', { n: s.bitDepth }, lang)]);
    rows.push(['dynamicRange', s.hdr ? HDR_NAMES[s.hdr] : 'SDR']);
  }
  if (s.kind === 'audio') {
    const channels = channelsText(s.channels, s.layout, lang);
    if (channels) rows.push(['channels', channels]);
    if (given(s.sampleRate) && s.sampleRate > 0)
      rows.push(['sampleRate', sampleRateText(s.sampleRate, lang)]);
  }
  const language = languageText(s.language, lang);
  if (language) rows.push(['language', language]);
  const title = s.title?.trim();
  if (title) rows.push(['trackTitle', title]);
  return rows.map(([key, value]) => ({ label: t(key, undefined, lang), value }));
}

const STREAM_TITLES: Readonly<Partial<Record<MediaStream['kind'], MessageKey>>> = {
  video: 'streamVideo',
  audio: 'streamAudio',
  subtitle: 'streamSubtitle',
};

/**
 * The container, duration, overall bit rate, turn and chapter count of the file, then one
 * section per video, audio and subtitle stream ("Audio 2 · Default · Forced"). Cover art,
 * attachments and data streams are left out.
 */
export function describeFacts(facts: MediaFacts, lang: Lang): InfoSection[] {
  const general: [MessageKey, string][] = [
    ['container', facts.containerName.trim() || facts.container],
  ];
  if (given(facts.duration) && facts.duration > 0)
    general.push(['duration', clockText(facts.duration)]);
  if (given(facts.bitRate) && facts.bitRate > 0)
    general.push(['bitRate', bitRateText(facts.bitRate, lang)]);
  if (facts.rotation !== 0) general.push(['rotation', `${facts.rotation}°`]);
  if (facts.chapters.length > 0) general.push(['chapters', String(facts.chapters.length)]);
  const sections: InfoSection[] = [
    { title: '', rows: general.map(([key, value]) => ({ label: t(key, undefined, lang), value })) },
  ];
  const counts = new Map<MessageKey, number>();
  for (const s of facts.streams) {
    const key = STREAM_TITLES[s.kind];
    if (!key || s.attachedPic) continue;
    const n = (counts.get(key) ?? 0) + 1;
    counts.set(key, n);
    const flags = [
      s.default ? t('flagDefault', undefined, lang) : '',
      s.forced ? t('flagForced', undefined, lang) : '',
    ].filter(Boolean);
    sections.push({
      title: [t(key, { n }, lang), ...flags].join(' · '),
      rows: streamRows(s, lang),
    });
  }
  return sections;
}

/** The sections as plain text for the clipboard: a heading line above each titled section. */
export function infoText(sections: readonly InfoSection[]): string {
  return sections
    .map((section) => {
      const lines = section.rows.map((r) => `${r.label}: ${r.value}`);
      return (section.title ? [section.title, ...lines] : lines).join('\n');
    })
    .join('\n\n');
}
