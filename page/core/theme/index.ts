export { DEFAULT_SEED, SEED_PALETTE, findSwatch, parseSeed } from './seed';
export { ROLES, channels, schemeFromSeed } from './scheme';
export type { Role, Scheme } from './scheme';
export { FONTS, FONT_GROUPS, SYSTEM_STACK, findFont } from './fonts';
export type { FontChoice, FontGroup } from './fonts';
export {
  THEME_ANIM_MS,
  THEME_STORAGE_KEY,
  applyFont,
  applyTheme,
  earlyBoot,
  isDarkMode,
  readRememberedTheme,
  rememberTheme,
  watchSystemScheme,
} from './apply';
export type { ThemeMode } from './apply';
export { useThemeSync } from './useThemeSync';
export type { ThemeSettings } from './useThemeSync';
