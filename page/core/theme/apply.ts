import { findFont } from './fonts';
import { DEFAULT_SEED } from './seed';
import { ROLES, schemeFromSeed } from './scheme';

export type ThemeMode = 'system' | 'light' | 'dark';

/** Local-storage key read by the early boot; holds {seed, mode, font}. */
export const THEME_STORAGE_KEY = 'app-theme';

/** How long the root keeps the cross-fade class; the stylesheet fades over 0.4 s. */
export const THEME_ANIM_MS = 450;

const DARK_QUERY = '(prefers-color-scheme: dark)';

function darkQuery(): MediaQueryList | null {
  // jsdom and some embedders have no matchMedia; they simply report light.
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
}

export function isDarkMode(mode: string): boolean {
  if (mode === 'dark') return true;
  if (mode === 'system') return darkQuery()?.matches ?? false;
  return false;
}

let animTimer: ReturnType<typeof setTimeout> | undefined;

function paint(seed: string, mode: string): void {
  const root = document.documentElement;
  const dark = isDarkMode(mode);
  const scheme = schemeFromSeed(seed, dark);
  for (const role of ROLES) root.style.setProperty(`--md-${role}`, scheme[role]);
  root.classList.toggle('dark', dark);
  root.style.colorScheme = dark ? 'dark' : 'light';
}

/**
 * Writes the scheme of `seed` in the light or dark variant chosen by `mode`
 * onto the root element. With `animate`, colours cross-fade for a moment;
 * a second animated call inside that window restarts it.
 */
export function applyTheme(seed: string, mode: string, animate = false): void {
  if (!animate) {
    paint(seed, mode);
    return;
  }
  const root = document.documentElement;
  root.classList.add('theme-anim');
  paint(seed, mode);
  if (animTimer !== undefined) clearTimeout(animTimer);
  animTimer = setTimeout(() => {
    animTimer = undefined;
    root.classList.remove('theme-anim');
  }, THEME_ANIM_MS);
}

export function applyFont(id: string): void {
  document.documentElement.style.setProperty('--app-font', findFont(id).stack);
}

/**
 * Calls `onChange` whenever the system's dark preference flips; returns the
 * function that stops listening.
 */
export function watchSystemScheme(onChange: () => void): () => void {
  const mq = darkQuery();
  if (!mq) return () => {};
  const listener = () => onChange();
  if (typeof mq.addEventListener === 'function') {
    mq.addEventListener('change', listener);
    return () => mq.removeEventListener('change', listener);
  }
  // Older WebKit builds only know the deprecated listener pair.
  mq.addListener(listener);
  return () => mq.removeListener(listener);
}

/** Remembers the theme for the next start's first frame; storage failures are ignored. */
export function rememberTheme(seed: string, mode: string, font: string): void {
  try {
    localStorage.setItem(THEME_STORAGE_KEY, JSON.stringify({ seed, mode, font }));
  } catch {
    // Storage full or disabled: the next start paints the default blue first.
  }
}

const MODES: readonly string[] = ['system', 'light', 'dark'];

/** The remembered theme with defaults for missing or malformed fields. */
export function readRememberedTheme(): { seed: string; mode: ThemeMode; font: string } {
  const fallback = { seed: DEFAULT_SEED, mode: 'system' as ThemeMode, font: 'system' };
  try {
    const raw = localStorage.getItem(THEME_STORAGE_KEY);
    if (raw === null) return fallback;
    const saved: unknown = JSON.parse(raw);
    if (typeof saved !== 'object' || saved === null) return fallback;
    const { seed, mode, font } = saved as Record<string, unknown>;
    return {
      seed: typeof seed === 'string' ? seed : fallback.seed,
      mode: typeof mode === 'string' && MODES.includes(mode) ? (mode as ThemeMode) : fallback.mode,
      font: typeof font === 'string' ? font : fallback.font,
    };
  } catch {
    return fallback;
  }
}

/**
 * Paints the theme of the previous run before the first render, so the
 * window never flashes the stylesheet's light defaults. The entry module calls
 * this before mounting React (the content security policy forbids doing it in
 * an inline script).
 */
export function earlyBoot(): void {
  const { seed, mode, font } = readRememberedTheme();
  applyTheme(seed, mode, false);
  applyFont(font);
}
