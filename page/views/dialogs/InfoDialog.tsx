import { useEffect } from 'react';
import type { ReactNode } from 'react';
import { pathText } from '../../core/paths';
import { readout } from '../../core/playback';
import { clockText } from '../../core/text';
import { useLang, useT } from '../../core/i18n';
import { useCurrentItem, useStore } from '../../core/store';
import { Button, DialogFrame } from '../controls';
import { openFileWithDefault, revealFile } from '../menus';
import { sizeText } from '../../core/text';
import { closeDialog } from './close';

export const NO_VALUE = '—';

/** A file time (seconds since the epoch) in the page's language, or "—" when unknown. */
export function modifiedText(seconds: number, lang: string): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return NO_VALUE;
  return new Date(seconds * 1000).toLocaleString(lang);
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <>
      <dt className="text-label-lg text-on-surface-variant">{label}</dt>
      <dd className="selectable min-w-0 break-all text-body-md text-on-surface">{children}</dd>
    </>
  );
}

export function InfoDialog() {
  const t = useT();
  const lang = useLang();
  const item = useCurrentItem();
  const duration = useStore((s) => s.duration);
  const videoSize = useStore((s) => s.videoSize);

  // With no video there is nothing to describe; an invisible dialog would
  // still hold the keyboard, so it is closed instead.
  useEffect(() => {
    if (!item) closeDialog();
  }, [item]);
  if (!item) return null;

  return (
    <DialogFrame
      wide
      title={t('fileInfo')}
      onClose={closeDialog}
      actions={
        <>
          <Button variant="text" onClick={() => revealFile(item.path)}>
            {t('showInFolder')}
          </Button>
          <Button variant="text" onClick={closeDialog}>
            {t('close')}
          </Button>
        </>
      }
    >
      <dl className="grid grid-cols-[120px_minmax(0,1fr)] gap-x-4 gap-y-3 tabular-nums">
        <Row label={t('name')}>{item.name}</Row>
        <Row label={t('path')}>{pathText(item.path)}</Row>
        <Row label={t('fileSize')}>{sizeText(item.size)}</Row>
        <Row label={t('duration')}>{clockText(duration)}</Row>
        <Row label={t('resolution')}>
          {videoSize ? `${videoSize.w} × ${videoSize.h}` : NO_VALUE}
        </Row>
        <Row label={t('frameRate')}>{`~${readout.fps} fps`}</Row>
        <Row label={t('modified')}>{modifiedText(item.modified, lang)}</Row>
      </dl>
      <div className="mt-5">
        <Button variant="tonal" icon="open_in_new" onClick={() => openFileWithDefault(item.path)}>
          {t('openDefaultApp')}
        </Button>
      </div>
    </DialogFrame>
  );
}
