// A file whose every sound stream lacks a decoder still plays: the engine leaves such streams
// out of its audio track list and runs the picture on its own clock. The page only has to say
// why nothing is heard.
import type { MediaFacts } from '../shell';

/** Names people know the home-cinema codecs by; others are shown as the prober spells them. */
const CODEC_NAMES: Record<string, string> = {
  ac3: 'AC-3',
  eac3: 'E-AC-3',
  dts: 'DTS',
  truehd: 'Dolby TrueHD',
  mlp: 'MLP',
  aac: 'AAC',
  mp3: 'MP3',
  mp2: 'MP2',
  opus: 'Opus',
  vorbis: 'Vorbis',
  flac: 'FLAC',
  alac: 'ALAC',
  wmav2: 'WMA',
  wmapro: 'WMA Pro',
};

export function soundCodecName(codec: string): string {
  return CODEC_NAMES[codec] ?? (codec.startsWith('pcm_') ? 'PCM' : codec.toUpperCase());
}

/**
 * The codecs of a file's sound when the engine can decode none of it: `engineTracks` is how
 * many audio tracks the engine lists, or null where it keeps no such list (nothing can be told
 * then). Null when the file has no sound, or when some of it plays.
 */
export function unplayableSound(
  facts: MediaFacts | null | undefined,
  engineTracks: number | null,
): string | null {
  if (!facts || engineTracks === null || engineTracks > 0) return null;
  const codecs = [
    ...new Set(facts.streams.filter((s) => s.kind === 'audio').map((s) => soundCodecName(s.codec))),
  ];
  return codecs.length > 0 ? codecs.join(', ') : null;
}
