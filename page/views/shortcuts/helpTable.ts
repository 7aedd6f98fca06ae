import type { MessageKey } from '../../core/i18n';

export interface ShortcutHelpRow {
  /** Key label, shown as it stands in every language. */
  keys: string;
  /** Description, translated when shown. */
  text: MessageKey;
}

/** The rows of the shortcuts dialog, in the order it lists them. */
export const SHORTCUT_HELP: readonly ShortcutHelpRow[] = [
  { keys: 'Space / K', text: 'scPlay' },
  { keys: '← / →', text: 'scSeek' },
  { keys: 'J / L', text: 'scSeekBig' },
  { keys: '↑ / ↓', text: 'scVolume' },
  { keys: 'M', text: 'scMute' },
  { keys: 'F / F11', text: 'scFullscreen' },
  { keys: '[ / ]', text: 'scSpeed' },
  { keys: ', / .', text: 'scFrame' },
  { keys: 'Shift+N / Shift+P', text: 'scNextPrev' },
  { keys: 'C / V', text: 'scSubs' },
  { keys: 'G / H', text: 'scSubDelay' },
  { keys: 'A', text: 'scLoop' },
  { keys: 'S', text: 'scShot' },
  { keys: 'Q', text: 'scQueue' },
  { keys: 'R', text: 'scRotate' },
  { keys: 'T', text: 'scMini' },
  { keys: '0 – 9', text: 'scPercent' },
  { keys: 'Ctrl+O', text: 'scOpen' },
  { keys: 'I', text: 'scInfo' },
  { keys: 'Esc', text: 'scExit' },
];
