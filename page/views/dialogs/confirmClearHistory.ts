import { t } from '../../core/i18n';
import { useStore } from '../../core/store';

/** The one confirmation before history is cleared, wherever the user asks for it. */
export function confirmClearHistory(): void {
  const s = useStore.getState();
  s.openDialog({
    type: 'confirm',
    title: t('clearHistory'),
    text: t('clearHistoryText'),
    confirmLabel: t('clear'),
    danger: true,
    onConfirm: () => useStore.getState().clearHistory(),
  });
}
