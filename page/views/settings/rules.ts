import { DEFAULT_SEED, findSwatch, parseSeed } from '../../core/theme';

const SIX_HEX = /^#[0-9a-f]{6}$/i;

/**
 * What the hex field commits: the text trimmed, given a "#" when it has none,
 * and upper-cased; null when that is not "#" and exactly six hex digits (a
 * three-digit or eight-digit form is a valid seed elsewhere, but typing it here
 * is more likely a slip than a choice).
 */
export function hexFieldValue(text: string): string | null {
  const trimmed = text.trim();
  const hex = trimmed.startsWith('#') ? trimmed : '#' + trimmed;
  return SIX_HEX.test(hex) ? hex.toUpperCase() : null;
}

/** The reset button is only worth showing away from the default seed, in any letter case. */
export function isDefaultSeed(seed: string): boolean {
  return seed.toLowerCase() === DEFAULT_SEED.toLowerCase();
}

/** ITU-R 601 luma of a colour, 0–255; an unreadable colour counts as black. */
export function luma(hex: string): number {
  let argb: number;
  try {
    argb = parseSeed(hex);
  } catch {
    return 0;
  }
  const r = (argb >>> 16) & 0xff;
  const g = (argb >>> 8) & 0xff;
  const b = argb & 0xff;
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

export const CHECK_ON_LIGHT = 'rgba(0, 0, 0, 0.75)';
export const CHECK_ON_DARK = '#FFFFFF';

/** The colour of the check drawn on a swatch, so it stays readable on yellow as on indigo. */
export function checkColor(hex: string): string {
  return luma(hex) > 160 ? CHECK_ON_LIGHT : CHECK_ON_DARK;
}

/** The palette name of the seed, or null for a colour of the user's own. */
export function paletteName(seed: string): string | null {
  return findSwatch(seed)?.name ?? null;
}
