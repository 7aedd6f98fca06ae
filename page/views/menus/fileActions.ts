import { t, type MessageKey } from '../../core/i18n';
import { pathText } from '../../core/paths';
import { useStore } from '../../core/store';
import { openWithDefault, revealInExplorer } from '../../core/shell';

const ignore = () => {};

// Failures of these host actions are ignored: the file manager or the other
// program reports its own trouble, and there is nothing the page could add.

export function revealFile(path: string): void {
  revealInExplorer(path).catch(ignore);
}

export function openFileWithDefault(path: string): void {
  openWithDefault(path).catch(ignore);
}

/** Puts `text` on the clipboard and says whether that worked: `done` or `copyFailed`. */
export async function copyText(text: string, done: MessageKey): Promise<void> {
  const { showToast } = useStore.getState();
  try {
    if (!navigator.clipboard?.writeText) throw new Error('no clipboard');
    await navigator.clipboard.writeText(text);
    showToast(t(done));
  } catch {
    showToast(t('copyFailed'));
  }
}

/** Puts a file's path, as the user sees it, on the clipboard and says whether that worked. */
export function copyFilePath(path: string): Promise<void> {
  return copyText(pathText(path), 'pathCopied');
}
