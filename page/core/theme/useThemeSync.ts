import { useEffect, useRef } from 'react';
import { applyFont, applyTheme, rememberTheme, watchSystemScheme } from './apply';

export interface ThemeSettings {
  seedColor: string;
  themeMode: string;
  fontFamily: string;
  /**
   * The resolved language code ("en" or "vi"). The language switch already
   * labels the document; passing it here re-asserts the attribute on change.
   */
  lang?: string;
}

/**
 * Keeps the root element in step with the theme settings. Meant for the app
 * root: the first application is instant (the early boot already painted a
 * theme), every later one cross-fades. In "system" mode the theme follows the
 * system's light/dark switch while mounted.
 */
export function useThemeSync({ seedColor, themeMode, fontFamily, lang }: ThemeSettings): void {
  const applied = useRef(false);
  useEffect(() => {
    applyTheme(seedColor, themeMode, applied.current);
    applied.current = true;
    applyFont(fontFamily);
    rememberTheme(seedColor, themeMode, fontFamily);
    if (lang) document.documentElement.lang = lang;
    return watchSystemScheme(() => {
      if (themeMode === 'system') applyTheme(seedColor, themeMode, false);
    });
  }, [seedColor, themeMode, fontFamily, lang]);
}
