import { useT } from '../../core/i18n';
import { useStore, type Dialog } from '../../core/store';
import { Button, DialogFrame } from '../controls';
import { closeDialog } from './close';

type Confirm = Extract<Dialog, { type: 'confirm' }>;

export function ConfirmDialog({ dialog }: { dialog: Confirm }) {
  const t = useT();
  const confirm = () => {
    dialog.onConfirm();
    // A confirmation that opened another dialog keeps it open.
    if (useStore.getState().dialog === dialog) closeDialog();
  };
  return (
    <DialogFrame
      title={dialog.title}
      onClose={closeDialog}
      actions={
        <>
          <Button variant="text" onClick={closeDialog}>
            {t('cancel')}
          </Button>
          <Button variant="text" danger={dialog.danger === true} onClick={confirm}>
            {dialog.confirmLabel ?? t('ok')}
          </Button>
        </>
      }
    >
      <p className="text-body-lg text-on-surface-variant">{dialog.text}</p>
    </DialogFrame>
  );
}
