import { describe, expect, it } from 'vitest';
import { repairTrackLabel } from '../engine/tracks';
import { cleanProgress } from '../document/shape';
import { recordProgress, withTrackChoice } from '../queue/history';
import type { Lang } from '../i18n';
import type { SubtitleTrack } from '../subtitles/types';
import { chooseAudio, chooseSub, embeddedLabel, trackPreferences } from './choice';

const audio = (...languages: string[]) => languages.map((language) => ({ language, label: '' }));
const file = (label: string): SubtitleTrack => ({ id: label, label, path: `/v/Movie.${label}` });
const inside = (n: number, language: string): SubtitleTrack => ({
  id: `embedded-${n}`,
  label: language,
  path: '',
  embedded: n,
  language,
});

describe('the audio track chosen when a video loads', () => {
  it.each<[string, Lang, string[], number, number | undefined, number]>([
    ['interface vi, tracks en/vi: vi', 'vi', ['en', 'vi'], 0, undefined, 1],
    ['interface en, tracks en/vi: en', 'en', ['en', 'vi'], 0, undefined, 0],
    ['three-letter and regional tags count', 'vi', ['eng', 'vie'], 0, undefined, 1],
    ['a regional English tag', 'en', ['fr', 'en-US'], 0, undefined, 1],
    ['no match: the file default', 'vi', ['en', 'fr'], 1, undefined, 1],
    ['no language at all: the file default', 'en', ['', ''], 0, undefined, 0],
    ['a remembered choice wins over the language', 'vi', ['en', 'vi'], 0, 0, 0],
    ['a remembered track the file no longer has is ignored', 'vi', ['en', 'vi'], 0, 5, 1],
    ['no default reported: the first', 'vi', ['en', 'fr'], -1, undefined, 0],
    ['no tracks', 'vi', [], -1, undefined, -1],
  ])('%s', (_, lang, languages, fileDefault, remembered, expected) => {
    expect(chooseAudio(audio(...languages), lang, fileDefault, remembered)).toBe(expected);
  });
});

describe('the subtitle track chosen when a video loads', () => {
  it.each<[string, Lang, SubtitleTrack[], boolean, string | undefined, number]>([
    [
      'interface vi, embedded en/vi: vi',
      'vi',
      [inside(0, 'en'), inside(1, 'vi')],
      true,
      undefined,
      1,
    ],
    ['no match: the first track', 'vi', [inside(0, 'en'), inside(1, 'fr')], true, undefined, 0],
    [
      'a file wins over an embedded track of the same language',
      'vi',
      [file('vi.srt'), inside(0, 'vi')],
      true,
      undefined,
      0,
    ],
    [
      'an embedded track in the language wins over a file in another',
      'vi',
      [file('en.srt'), inside(0, 'vie')],
      true,
      undefined,
      1,
    ],
    [
      'files keep their token rule (Vietsub is no token)',
      'vi',
      [file('Vietsub.srt'), file('vie.srt')],
      true,
      undefined,
      1,
    ],
    ['a remembered embedded track wins', 'vi', [file('vi.srt'), inside(0, 'en')], true, '#0', 1],
    ['a remembered file wins', 'en', [file('en.srt'), file('fr.srt')], true, '/v/Movie.fr.srt', 1],
    ['remembered off wins', 'vi', [file('vi.srt')], true, '', -1],
    [
      'a remembered choice wins with automatic subtitles off',
      'vi',
      [inside(0, 'vi')],
      false,
      '#0',
      0,
    ],
    [
      'a remembered track not (yet) listed: the automatic choice',
      'vi',
      [file('en.srt'), file('vi.srt')],
      true,
      '#1',
      1,
    ],
    [
      'automatic subtitles off, nothing remembered: none',
      'vi',
      [inside(0, 'vi')],
      false,
      undefined,
      -1,
    ],
    ['no tracks', 'en', [], true, undefined, -1],
  ])('%s', (_, lang, tracks, auto, remembered, expected) => {
    const prefs = trackPreferences({ audioLanguage: 'interface', subLanguage: 'interface' }, lang);
    expect(chooseSub(tracks, prefs, auto, remembered)).toBe(expected);
  });
});

describe('the preferred languages', () => {
  it.each<[string, string, string, Lang, ReturnType<typeof trackPreferences>]>([
    [
      'both follow the interface',
      'interface',
      'interface',
      'vi',
      { audio: 'vi', sub: 'vi', forcedOnly: false },
    ],
    ['each its own language', 'ja', 'de', 'en', { audio: 'ja', sub: 'de', forcedOnly: false }],
    [
      'forced only: in the language heard',
      'fr',
      'forced',
      'en',
      { audio: 'fr', sub: 'fr', forcedOnly: true },
    ],
    [
      'forced only, audio as the interface',
      'interface',
      'forced',
      'vi',
      { audio: 'vi', sub: 'vi', forcedOnly: true },
    ],
  ])('%s', (_, audioLanguage, subLanguage, lang, expected) => {
    expect(trackPreferences({ audioLanguage, subLanguage }, lang)).toEqual(expected);
  });

  it.each<[string, string, string[], number]>([
    ['a preferred language other than the interface', 'ja', ['en', 'jpn'], 1],
    ['a bibliographic code', 'fr', ['en', 'fre'], 1],
    ['a regional tag', 'pt', ['en', 'pt-BR'], 1],
    ['no match: the file default', 'ko', ['en', 'ja'], 0],
  ])('audio: %s', (_, audioLanguage, languages, expected) => {
    const prefs = trackPreferences({ audioLanguage, subLanguage: 'interface' }, 'en');
    expect(chooseAudio(audio(...languages), prefs.audio, 0)).toBe(expected);
  });

  const forced = (n: number, language: string): SubtitleTrack => ({
    ...inside(n, language),
    forced: true,
  });
  it.each<[string, string, string, SubtitleTrack[], string, string | undefined, number]>([
    [
      'audio in the language to read: the forced track',
      'interface',
      'interface',
      [inside(0, 'eng'), forced(1, 'eng')],
      'eng',
      undefined,
      1,
    ],
    [
      'audio in another language: the full track, not the forced one',
      'interface',
      'interface',
      [forced(0, 'eng'), inside(1, 'eng')],
      'vie',
      undefined,
      1,
    ],
    [
      'audio in the language, no forced track: the full track',
      'interface',
      'interface',
      [inside(0, 'fra'), inside(1, 'eng')],
      'eng',
      undefined,
      1,
    ],
    [
      'a forced file next to the video counts alike',
      'interface',
      'interface',
      [file('en.srt'), file('en.forced.srt')],
      'en',
      undefined,
      1,
    ],
    [
      'a preferred subtitle language other than the interface',
      'interface',
      'vi',
      [file('en.srt'), inside(0, 'vie')],
      'eng',
      undefined,
      1,
    ],
    [
      'off unless forced: the forced track of the audio heard',
      'interface',
      'forced',
      [inside(0, 'vie'), forced(1, 'jpn'), forced(2, 'eng')],
      'jpn',
      undefined,
      1,
    ],
    [
      'off unless forced, no forced track: none',
      'interface',
      'forced',
      [inside(0, 'eng'), file('en.srt')],
      'eng',
      undefined,
      -1,
    ],
    [
      'off unless forced: a remembered track still wins',
      'interface',
      'forced',
      [inside(0, 'eng')],
      'eng',
      '#0',
      0,
    ],
    [
      'no track in the language: the first full track',
      'interface',
      'de',
      [forced(0, 'eng'), inside(1, 'fra')],
      'eng',
      undefined,
      1,
    ],
  ])('subtitles: %s', (_, audioLanguage, subLanguage, tracks, heard, remembered, expected) => {
    const prefs = trackPreferences({ audioLanguage, subLanguage }, 'en');
    expect(chooseSub(tracks, prefs, true, remembered, heard)).toBe(expected);
  });
});

describe('labels of a video’s own tracks', () => {
  it.each<[Lang, string, string, string]>([
    ['en', 'vi', 'Lồng tiếng', 'Lồng tiếng (Vietnamese)'],
    ['vi', 'eng', 'Director', 'Director (Tiếng Anh)'],
    ['vi', 'vi', '', 'Tiếng Việt'],
    ['vi', 'en', '', 'Tiếng Anh'],
    ['en', 'en', 'English', 'English'],
    ['en', 'und', 'Commentary', 'Commentary'],
    ['en', '', '', 'Track 2'],
    ['en', 'not a tag!', '', 'not a tag!'],
  ])('%s: language "%s", title "%s" is "%s"', (lang, language, label, expected) => {
    expect(embeddedLabel({ language, label }, lang, 'Track 2')).toBe(expected);
  });

  it.each([
    [
      'UTF-8 read as Latin-1 is mended',
      'L\u00e1\u00bb\u0093ng ti\u00e1\u00ba\u00bfng',
      'Lồng tiếng',
    ],
    ['real Latin-1 stays', 'Caf\u00e9', 'Café'],
    ['plain text stays', 'Director', 'Director'],
    ['text beyond Latin-1 stays', 'Phụ đề', 'Phụ đề'],
  ])('%s', (_, given, expected) => {
    expect(repairTrackLabel(given)).toBe(expected);
  });
});

describe('the chosen tracks kept with the progress', () => {
  it('a choice creates an entry that is never resumed, and joins an existing one', () => {
    const made = withTrackChoice({}, 'k', { audio: 1 }, 600, 5);
    expect(made.k).toEqual({ pos: 0, dur: 600, at: 5, tracks: { audio: 1 } });
    const joined = withTrackChoice({ k: { pos: 30, dur: 600, at: 1 } }, 'k', { sub: '#0' }, 600, 9);
    expect(joined.k).toEqual({ pos: 30, dur: 600, at: 1, tracks: { sub: '#0' } });
  });

  it('recording a position keeps the choice, also where the position itself is dropped', () => {
    const start = { k: { pos: 30, dur: 600, at: 1, tracks: { audio: 1, sub: '' } } };
    expect(recordProgress(start, 'k', 40, 600, 2).k).toEqual({
      pos: 40,
      dur: 600,
      at: 2,
      tracks: { audio: 1, sub: '' },
    });
    expect(recordProgress(start, 'k', 598, 600, 3).k).toEqual({
      pos: 0,
      dur: 600,
      at: 3,
      tracks: { audio: 1, sub: '' },
    });
    expect(recordProgress({ k: { pos: 30, dur: 600, at: 1 } }, 'k', 1, 600, 3)).toEqual({});
  });

  it.each([
    ['an older entry without a choice loads', { pos: 5, dur: 9, at: 1 }, { pos: 5, dur: 9, at: 1 }],
    [
      'a choice loads',
      { pos: 5, dur: 9, at: 1, tracks: { audio: 1, sub: '#0' } },
      { pos: 5, dur: 9, at: 1, tracks: { audio: 1, sub: '#0' } },
    ],
    [
      'a damaged choice costs only the choice',
      { pos: 5, dur: 9, at: 1, tracks: { audio: -1 } },
      { pos: 5, dur: 9, at: 1 },
    ],
    [
      'a choice that is no object',
      { pos: 5, dur: 9, at: 1, tracks: 'vi' },
      { pos: 5, dur: 9, at: 1 },
    ],
  ])('%s', (_, stored, expected) => {
    expect(cleanProgress(stored)).toEqual(expected);
  });
});
