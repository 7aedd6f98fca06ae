export { useShortcuts } from './useShortcuts';
export { handleKey } from './handleKey';
export {
  BINDINGS,
  MAX_RATE,
  MIN_RATE,
  SHORTCUT_HELP,
  shortcutLabel,
  steppedRate,
} from './bindings';
export type { BindingId, ShortcutHelpRow } from './bindings';
