import { t } from '../../core/i18n';
import { useStore, type MenuEntry, type MenuItem, type StoreState } from '../../core/store';
import { shortcutLabel } from '../shortcuts';
import { copyFilePath, openFileWithDefault, revealFile } from './fileActions';

export const DIVIDER: MenuItem = { divider: true };

/** The playback rates every speed menu offers. */
export const RATES: readonly number[] = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 3, 4];

const state = () => useStore.getState();

/** The ten rates, the current one checked. */
export function rateEntries(s: StoreState): MenuEntry[] {
  return RATES.map((rate) => ({
    label: `${rate}×`,
    checked: s.rate === rate,
    onClick: () => state().setRate(rate),
  }));
}

/** Set A, set B or clear, whichever the A-B loop's next step is. */
export function loopEntry(s: StoreState, withCheck: boolean): MenuEntry {
  const label = s.loopA === null ? 'loopSetA' : s.loopB === null ? 'loopSetB' : 'loopClear';
  const entry: MenuEntry = {
    label: t(label),
    icon: 'repeat_on',
    onClick: () => state().cycleLoop(),
  };
  if (withCheck) {
    entry.checked = s.loopA !== null && s.loopB !== null;
    entry.shortcut = shortcutLabel('loop');
  }
  return entry;
}

// Where the desktop cannot keep the window on top, the entry says so instead of offering a
// switch that would do nothing.
export function alwaysOnTopEntry(s: StoreState): MenuEntry {
  if (!s.onTopAvailable) {
    return {
      label: t('alwaysOnTop'),
      icon: 'push_pin',
      checked: false,
      disabled: true,
      hint: t('alwaysOnTopUnavailable'),
    };
  }
  return {
    label: t('alwaysOnTop'),
    icon: 'push_pin',
    checked: s.settings.alwaysOnTop === true,
    onClick: () => {
      const { settings, updateSettings } = state();
      updateSettings({ alwaysOnTop: settings.alwaysOnTop !== true });
    },
  };
}

/** Show in folder, copy the path, open with the default application. */
export function fileEntries(path: string): MenuEntry[] {
  return [
    { label: t('showInFolder'), icon: 'folder_open', onClick: () => revealFile(path) },
    { label: t('copyPath'), icon: 'content_copy', onClick: () => void copyFilePath(path) },
    { label: t('openDefaultApp'), icon: 'open_in_new', onClick: () => openFileWithDefault(path) },
  ];
}

export const openDialogEntry = (
  label: Parameters<typeof t>[0],
  icon: string,
  type: 'info' | 'adjust' | 'audio' | 'subs' | 'sleep' | 'shortcuts',
  shortcut?: string,
): MenuEntry => {
  const entry: MenuEntry = { label: t(label), icon, onClick: () => state().openDialog({ type }) };
  if (shortcut) entry.shortcut = shortcut;
  return entry;
};
