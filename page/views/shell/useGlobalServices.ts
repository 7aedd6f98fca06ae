import { useEffect } from 'react';
import { useLang } from '../../core/i18n';
import { onDragDrop, onDragEnter, onDragLeave, onDragOver, onOpenPaths } from '../../core/shell';
import { useFlowServices } from '../../core/queue';
import { useThemeSync } from '../../core/theme';
import { useStore } from '../../core/store';
import { useShortcuts } from '../shortcuts';
import { startUp } from './startUp';

// Paths can arrive before the document has loaded; opening them only after it
// keeps the load from overwriting the recents they add. Drops and later launches
// come from outside the window, so their video appears without a fade.
async function openWhenReady(paths: unknown): Promise<void> {
  if (!Array.isArray(paths) || paths.length === 0) return;
  const s = useStore.getState();
  await s.init();
  await useStore.getState().openPaths(
    paths.filter((p): p is string => typeof p === 'string'),
    'outside',
  );
}

function setDragOver(dragOver: boolean) {
  if (useStore.getState().dragOver !== dragOver) useStore.getState().set({ dragOver });
}

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest('textarea, [contenteditable=""], [contenteditable="true"]')) return true;
  const input = target.closest('input');
  if (!input) return false;
  return ![
    'checkbox',
    'radio',
    'range',
    'color',
    'button',
    'submit',
    'reset',
    'file',
    'image',
  ].includes(input.type);
}

/** The services the application root runs for every screen. */
export function useGlobalServices(): void {
  const seedColor = useStore((s) => s.settings.seedColor);
  const themeMode = useStore((s) => s.settings.themeMode);
  const fontFamily = useStore((s) => s.settings.fontFamily);
  const lang = useLang();

  useEffect(() => {
    void startUp();
  }, []);

  useThemeSync({ seedColor, themeMode, fontFamily, lang });

  // Playback-wide services (sleep tick, progress on unload, always-on-top outside the mini
  // player, media session, wake lock) and the keyboard.
  useFlowServices();
  useShortcuts();

  useEffect(() => {
    const offs = [
      onDragEnter(() => setDragOver(true)),
      onDragOver(() => setDragOver(true)),
      onDragLeave(() => setDragOver(false)),
      onDragDrop((p) => {
        setDragOver(false);
        void openWhenReady(p?.paths);
      }),
      onOpenPaths((paths) => void openWhenReady(paths)),
    ];
    return () => offs.forEach((off) => off());
  }, []);

  // Only the program's own menus appear; text fields keep the edit menu.
  useEffect(() => {
    const onContextMenu = (e: MouseEvent) => {
      if (!isTextField(e.target)) e.preventDefault();
    };
    window.addEventListener('contextmenu', onContextMenu);
    return () => window.removeEventListener('contextmenu', onContextMenu);
  }, []);
}
