import { useT } from '../../core/i18n';
import { Button, DialogFrame } from '../controls';
import { SHORTCUT_HELP } from '../shortcuts';
import { closeDialog } from './close';

export function ShortcutsDialog() {
  const t = useT();
  return (
    <DialogFrame
      wide
      title={t('shortcuts')}
      onClose={closeDialog}
      actions={
        <Button variant="text" onClick={closeDialog}>
          {t('close')}
        </Button>
      }
    >
      <dl className="grid grid-cols-[170px_minmax(0,1fr)] items-center gap-x-4 gap-y-2">
        {SHORTCUT_HELP.map((row) => (
          <div key={row.keys} className="contents">
            <dt>
              <kbd className="inline-flex h-7 items-center rounded-m3-xs border border-outline-variant bg-surface-container-highest px-2 font-sans text-label-md text-on-surface">
                {row.keys}
              </kbd>
            </dt>
            <dd className="text-body-md text-on-surface">{t(row.text)}</dd>
          </div>
        ))}
      </dl>
    </DialogFrame>
  );
}
