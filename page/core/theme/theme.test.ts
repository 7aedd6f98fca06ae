import { Hct, SchemeTonalSpot } from '@material/material-color-utilities';
import { act, renderHook } from '@testing-library/react';
import {
  FONTS,
  ROLES,
  applyTheme,
  earlyBoot,
  findSwatch,
  isDarkMode,
  parseSeed,
  schemeFromSeed,
  useThemeSync,
} from '.';

const root = document.documentElement;

// A controllable stand-in for the web view's prefers-color-scheme query.
function fakeDarkPreference(initial: boolean) {
  const listeners = new Set<() => void>();
  const mq = {
    matches: initial,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  vi.stubGlobal('matchMedia', () => mq);
  return {
    set(dark: boolean) {
      mq.matches = dark;
      listeners.forEach((l) => l());
    },
    listenerCount: () => listeners.size,
  };
}

// Computed straight from the library's own scheme object, not through the engine.
function expectedScheme(argb: number, dark: boolean): Record<string, string> {
  const scheme = new SchemeTonalSpot(Hct.fromInt(argb), dark, 0) as unknown as Record<
    string,
    number
  >;
  const out: Record<string, string> = {};
  for (const role of ROLES) {
    const getter = role.replace(/-(\w)/g, (_, c: string) => c.toUpperCase());
    const v = scheme[getter];
    out[role] = [(v >> 16) & 255, (v >> 8) & 255, v & 255].join(' ');
  }
  return out;
}

function rootScheme(): Record<string, string> {
  return Object.fromEntries(ROLES.map((r) => [r, root.style.getPropertyValue(`--md-${r}`)]));
}

beforeEach(() => {
  root.removeAttribute('style');
  root.className = '';
  localStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('parseSeed', () => {
  it.each([
    ['#2196F3', 0xff2196f3],
    ['2196f3', 0xff2196f3],
    ['#f80', 0xffff8800],
    ['#80FFFFFF', 0xffffffff],
    ['#00123456', 0xff123456],
    // Non-hex digits zero their own channel only, and never half-parse.
    ['#zz96F3', 0xff0096f3],
    ['#1fzz00', 0xff1f0000],
    ['#1g2', 0xff110022],
    ['#f8x', 0xffff8800],
  ])('%s', (hex, argb) => {
    expect(parseSeed(hex)).toBe(argb >>> 0);
  });

  it.each([
    ['#12', 'unexpected hex 12'],
    ['', 'unexpected hex '],
    ['#12345', 'unexpected hex 12345'],
    ['#1234567', 'unexpected hex 1234567'],
    ['##fff', 'unexpected hex #fff'],
  ])('%j fails', (hex, message) => {
    expect(() => parseSeed(hex)).toThrow(new Error(message));
  });
});

describe('scheme', () => {
  it.each([false, true])('of #2196F3 (dark %s) matches the tonal-spot scheme', (dark) => {
    applyTheme('#2196F3', dark ? 'dark' : 'light');
    expect(rootScheme()).toEqual(expectedScheme(0xff2196f3, dark));
    expect(root.classList.contains('dark')).toBe(dark);
    expect(root.style.colorScheme).toBe(dark ? 'dark' : 'light');
  });

  it('light primary of the default seed is the documented 54 97 142', () => {
    expect(schemeFromSeed('#2196F3', false).primary).toBe('54 97 142');
  });

  it.each([false, true])('#FFF, #FFFFFF and #80FFFFFF agree (dark %s)', (dark) => {
    const a = schemeFromSeed('#FFF', dark);
    expect(schemeFromSeed('#FFFFFF', dark)).toEqual(a);
    expect(schemeFromSeed('#80FFFFFF', dark)).toEqual(a);
  });

  it('falls back to the default blue for an unreadable seed, not for bad digits', () => {
    expect(schemeFromSeed('#12345', true)).toEqual(schemeFromSeed('#2196F3', true));
    expect(schemeFromSeed('#zz96F3', true)).toEqual(expectedScheme(0xff0096f3, true));
  });

  it('writes every value as three decimal channels', () => {
    for (const v of Object.values(schemeFromSeed('#E91E63', false))) {
      expect(v).toMatch(/^(\d{1,3}) (\d{1,3}) (\d{1,3})$/);
    }
  });
});

describe('dark decision', () => {
  it('follows the system only in system mode', () => {
    const pref = fakeDarkPreference(true);
    expect([isDarkMode('system'), isDarkMode('light'), isDarkMode('dark')]).toEqual([
      true,
      false,
      true,
    ]);
    pref.set(false);
    expect([isDarkMode('system'), isDarkMode('dark')]).toEqual([false, true]);
  });

  it('treats a web view without the query as light', () => {
    vi.stubGlobal('matchMedia', undefined);
    expect(isDarkMode('system')).toBe(false);
  });
});

it('animated application keeps theme-anim for 450 ms, restarting on a new change', () => {
  vi.useFakeTimers();
  applyTheme('#2196F3', 'light', true);
  expect(root.classList.contains('theme-anim')).toBe(true);
  vi.advanceTimersByTime(300);
  applyTheme('#2196F3', 'dark', true);
  vi.advanceTimersByTime(300);
  expect(root.classList.contains('theme-anim')).toBe(true);
  vi.advanceTimersByTime(150);
  expect(root.classList.contains('theme-anim')).toBe(false);
  expect(root.classList.contains('dark')).toBe(true);
});

describe('early boot', () => {
  it('paints the remembered theme and font', () => {
    localStorage.setItem(
      'app-theme',
      JSON.stringify({ seed: '#E91E63', mode: 'dark', font: 'georgia' }),
    );
    earlyBoot();
    expect(rootScheme()).toEqual(expectedScheme(0xffe91e63, true));
    expect(root.classList.contains('dark')).toBe(true);
    expect(root.classList.contains('theme-anim')).toBe(false);
    expect(root.style.getPropertyValue('--app-font')).toBe("Georgia, 'Times New Roman', serif");
  });

  it.each([
    ['nothing stored', null],
    ['broken JSON', '{"seed":'],
    ['not an object', '42'],
    ['missing fields', '{}'],
    ['wrong types', '{"seed":7,"mode":"sepia","font":false}'],
  ])('falls back to blue in system mode with %s', (_, stored) => {
    fakeDarkPreference(true);
    if (stored !== null) localStorage.setItem('app-theme', stored);
    earlyBoot();
    expect(rootScheme()).toEqual(expectedScheme(0xff2196f3, true));
    expect(root.style.getPropertyValue('--app-font')).toBe(FONTS[0].stack);
  });

  it('survives storage that throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    earlyBoot();
    expect(rootScheme()).toEqual(expectedScheme(0xff2196f3, false));
  });
});

describe('useThemeSync', () => {
  const initial = { seedColor: '#2196F3', themeMode: 'system', fontFamily: 'system' };

  it('applies at once first, cross-fades later, and remembers the choice', () => {
    vi.useFakeTimers();
    fakeDarkPreference(false);
    const { rerender } = renderHook((p) => useThemeSync(p), { initialProps: initial });
    expect(root.classList.contains('theme-anim')).toBe(false);
    expect(rootScheme()).toEqual(expectedScheme(0xff2196f3, false));

    rerender({ seedColor: '#E91E63', themeMode: 'dark', fontFamily: 'nunito' });
    expect(root.classList.contains('theme-anim')).toBe(true);
    expect(rootScheme()).toEqual(expectedScheme(0xffe91e63, true));
    expect(root.style.getPropertyValue('--app-font')).toBe(
      "'Nunito Variable', system-ui, -apple-system, 'Segoe UI', sans-serif",
    );
    expect(JSON.parse(localStorage.getItem('app-theme')!)).toEqual({
      seed: '#E91E63',
      mode: 'dark',
      font: 'nunito',
    });
  });

  it('follows the system switch in system mode only, and stops listening on unmount', () => {
    const pref = fakeDarkPreference(false);
    const { rerender, unmount } = renderHook((p) => useThemeSync(p), { initialProps: initial });
    act(() => pref.set(true));
    expect(root.classList.contains('dark')).toBe(true);
    expect(root.classList.contains('theme-anim')).toBe(false);

    rerender({ ...initial, themeMode: 'light' });
    act(() => pref.set(false));
    act(() => pref.set(true));
    expect(root.classList.contains('dark')).toBe(false);

    unmount();
    expect(pref.listenerCount()).toBe(0);
  });

  it('ignores a storage write failure', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => renderHook(() => useThemeSync(initial))).not.toThrow();
  });
});

it('matches swatches ignoring case and reports custom colours', () => {
  expect(findSwatch('#2196f3')?.name).toBe('Blue');
  expect(findSwatch('#123456')).toBeUndefined();
});
