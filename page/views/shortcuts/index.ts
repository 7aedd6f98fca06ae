export { useShortcuts } from './useShortcuts';
export { handleKey, steppedRate, MIN_RATE, MAX_RATE } from './handleKey';
export { SHORTCUT_HELP } from './helpTable';
export type { ShortcutHelpRow } from './helpTable';
