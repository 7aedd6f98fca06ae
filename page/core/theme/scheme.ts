import { Hct, MaterialDynamicColors, SchemeTonalSpot } from '@material/material-color-utilities';
import type { DynamicColor } from '@material/material-color-utilities';
import { ROLES } from './roles';
import { DEFAULT_SEED, parseSeed } from './seed';

export { ROLES };

export type Role = (typeof ROLES)[number];
export type Scheme = Record<Role, string>;

// "on-surface-variant" -> "onSurfaceVariant", the library's name for the same dynamic colour.
function dynamicColor(role: Role): DynamicColor {
  const key = role.replace(/-([a-z])/g, (_, c: string) => c.toUpperCase());
  return (MaterialDynamicColors as unknown as Record<string, DynamicColor>)[key]!;
}

const COLORS: readonly [Role, DynamicColor][] = ROLES.map((r) => [r, dynamicColor(r)]);

/** "R G B" in decimal, so the stylesheet can write rgb(var(--md-x) / alpha). */
export function channels(argb: number): string {
  return `${(argb >>> 16) & 0xff} ${(argb >>> 8) & 0xff} ${argb & 0xff}`;
}

/**
 * The Material 3 tonal-spot scheme of a seed at standard contrast. A seed of
 * the wrong length gives the default blue scheme.
 */
export function schemeFromSeed(seed: string, dark: boolean): Scheme {
  let argb: number;
  try {
    argb = parseSeed(seed);
  } catch {
    argb = parseSeed(DEFAULT_SEED);
  }
  const scheme = new SchemeTonalSpot(Hct.fromInt(argb), dark, 0);
  const out = {} as Scheme;
  for (const [role, color] of COLORS) out[role] = channels(color.getArgb(scheme));
  return out;
}
