import { describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../../test/fakeHost';
import { FONTS_WAIT_MS, rendererFonts, scriptFamilies } from './fonts';

const STYLES = (format: string, ...styles: string[]) =>
  `[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n${format}\n${styles.join('\n')}\n\n[Events]\n`;
const FORMAT = 'Format: Name, Fontname, Fontsize, PrimaryColour';

describe('families a script names', () => {
  it.each([
    [
      'the Style lines, once each ignoring case',
      STYLES(FORMAT, 'Style: A,Arial,20,&H0', 'Style: B,arial,20,&H0', 'Style: C, Georgia ,20,&H0'),
      ['Arial', 'Georgia'],
    ],
    [
      'the Fontname field where the Format line puts it',
      STYLES('Format: Name, Fontsize, Fontname', 'Style: A,20,Comic Mono'),
      ['Comic Mono'],
    ],
    ['an SSA styles section', '[V4 Styles]\nFormat: Name, Fontname\nStyle: A,Tahoma\n', ['Tahoma']],
    [
      '\\fn overrides, a vertical "@" dropped',
      STYLES(FORMAT, 'Style: A,Arial,20,&H0') +
        'Dialogue: 0,0:00:00.00,0:00:01.00,A,,0,0,0,,{\\fnNoto Serif\\b1}x{\\fn@MS Gothic}y\n',
      ['Arial', 'Noto Serif', 'MS Gothic'],
    ],
    ['nothing from a Style line outside a styles section', '[Events]\nStyle: A,Arial\n', []],
    ['nothing from an empty Fontname', STYLES(FORMAT, 'Style: A,,20,&H0'), []],
  ])('%s', (_what, script, families) => {
    expect(scriptFamilies(script)).toEqual(families);
  });
});

describe('fonts handed to the renderer', () => {
  const script = STYLES(FORMAT, 'Style: A,DejaVu Serif,20,&H0');

  it('asks with the video and the families, and makes the addresses whole', async () => {
    const host = installFakeHost({
      subtitle_fonts: () => ({
        fonts: ['/fonts/aa'],
        available: { 'dejavu serif': '/fonts/bb', Ünïcode: '/fonts/cc' },
      }),
    });
    const got = await rendererFonts(script, '/films/a.mkv');
    expect(host.callsTo('subtitle_fonts')).toEqual([
      { path: '/films/a.mkv', families: ['DejaVu Serif'] },
    ]);
    const base = document.baseURI;
    expect(got).toEqual({
      fonts: [new URL('/fonts/aa', base).href],
      availableFonts: {
        'dejavu serif': new URL('/fonts/bb', base).href,
        ünïcode: new URL('/fonts/cc', base).href,
      },
    });
  });

  it.each([
    [
      'fails',
      () => {
        throw new Error('the media helper crashed');
      },
    ],
    ['never answers', () => new Promise(() => {})],
  ])('leaves the renderer its fallback font when the host %s', async (_, answer) => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    installFakeHost({ subtitle_fonts: answer });
    const got = rendererFonts(script, null);
    await vi.advanceTimersByTimeAsync(FONTS_WAIT_MS);
    expect(await got).toEqual({ fonts: [], availableFonts: {} });
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
    vi.useRealTimers();
  });

  it('does not ask about a script without families shown over no video', async () => {
    const host = installFakeHost({ subtitle_fonts: () => ({ fonts: [], available: {} }) });
    await rendererFonts('[Script Info]\n', null);
    expect(host.callsTo('subtitle_fonts')).toEqual([]);
  });
});
