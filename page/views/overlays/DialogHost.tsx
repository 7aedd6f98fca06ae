import { useLang } from '../../core/i18n';
import { useStore } from '../../core/store';
import {
  AdjustDialog,
  AudioDialog,
  ConfirmDialog,
  InfoDialog,
  ShortcutsDialog,
  SleepDialog,
  SubtitleDialog,
} from '../dialogs';

/** Draws the dialog named by the store's `dialog`, in the language of the moment. */
export function DialogHost() {
  // Subscribed here too, so every dialog redraws when the language changes.
  useLang();
  const dialog = useStore((s) => s.dialog);
  switch (dialog?.type) {
    case 'confirm':
      return <ConfirmDialog dialog={dialog} />;
    case 'subs':
      return <SubtitleDialog />;
    case 'adjust':
      return <AdjustDialog />;
    case 'audio':
      return <AudioDialog />;
    case 'sleep':
      return <SleepDialog />;
    case 'info':
      return <InfoDialog />;
    case 'shortcuts':
      return <ShortcutsDialog />;
    default:
      return null;
  }
}
