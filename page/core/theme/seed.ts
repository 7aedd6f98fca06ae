/** The seed a fresh install starts with, and the fallback for seeds that cannot be read. */
export const DEFAULT_SEED = '#2196F3';

/** Swatches offered by the settings screen. The names are shown untranslated. */
export const SEED_PALETTE: readonly { hex: string; name: string }[] = [
  { hex: '#F44336', name: 'Red' },
  { hex: '#E91E63', name: 'Pink' },
  { hex: '#9C27B0', name: 'Purple' },
  { hex: '#673AB7', name: 'Deep Purple' },
  { hex: '#3F51B5', name: 'Indigo' },
  { hex: '#2196F3', name: 'Blue' },
  { hex: '#03A9F4', name: 'Light Blue' },
  { hex: '#00BCD4', name: 'Cyan' },
  { hex: '#009688', name: 'Teal' },
  { hex: '#4CAF50', name: 'Green' },
  { hex: '#8BC34A', name: 'Light Green' },
  { hex: '#CDDC39', name: 'Lime' },
  { hex: '#FFEB3B', name: 'Yellow' },
  { hex: '#FFC107', name: 'Amber' },
  { hex: '#FF9800', name: 'Orange' },
  { hex: '#FF5722', name: 'Deep Orange' },
  { hex: '#795548', name: 'Brown' },
  { hex: '#607D8B', name: 'Blue Grey' },
];

/** The swatch whose hex equals the seed ignoring case; undefined means a custom colour. */
export function findSwatch(seed: string): { hex: string; name: string } | undefined {
  const wanted = seed.toLowerCase();
  return SEED_PALETTE.find((s) => s.hex.toLowerCase() === wanted);
}

const HEX_PAIR = /^[0-9a-f]{2}$/i;

// A channel whose digits are not all hex reads as 0 rather than failing:
// a half-typed custom colour still gives a usable (if odd) scheme.
function channel(pair: string): number {
  return HEX_PAIR.test(pair) ? parseInt(pair, 16) : 0;
}

/**
 * Reads "#rgb", "#rrggbb" or "#aarrggbb" (the alpha pair is ignored) into an
 * opaque ARGB integer. Throws "unexpected hex <digits>" for any other length.
 */
export function parseSeed(hex: string): number {
  const digits = hex.replace('#', '');
  let pairs: [string, string, string];
  if (digits.length === 3) {
    pairs = [digits[0] + digits[0], digits[1] + digits[1], digits[2] + digits[2]];
  } else if (digits.length === 6) {
    pairs = [digits.slice(0, 2), digits.slice(2, 4), digits.slice(4, 6)];
  } else if (digits.length === 8) {
    pairs = [digits.slice(2, 4), digits.slice(4, 6), digits.slice(6, 8)];
  } else {
    throw new Error('unexpected hex ' + digits);
  }
  const [r, g, b] = pairs.map(channel) as [number, number, number];
  return ((0xff << 24) | (r << 16) | (g << 8) | b) >>> 0;
}
