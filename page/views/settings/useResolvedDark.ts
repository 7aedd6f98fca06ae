import { useCallback, useSyncExternalStore } from 'react';
import { isDarkMode, watchSystemScheme } from '../../core/theme';

/** Whether `mode` paints dark right now; follows the system's switch in "system" mode. */
export function useResolvedDark(mode: string): boolean {
  const snapshot = useCallback(() => isDarkMode(mode), [mode]);
  return useSyncExternalStore(watchSystemScheme, snapshot, snapshot);
}
