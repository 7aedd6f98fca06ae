import { useEffect } from 'react';
import { handleKey } from './handleKey';

/** Installs the keyboard handler on the window for as long as the caller is mounted. */
export function useShortcuts(): void {
  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      handleKey(e);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
