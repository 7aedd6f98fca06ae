import { useEffect } from 'react';
import type { ReactNode } from 'react';
import { describeFacts, infoText, type InfoRow, type InfoSection } from '../../core/facts/describe';
import { pathText } from '../../core/paths';
import { readout } from '../../core/playback';
import { clockText } from '../../core/text';
import { useLang, useT } from '../../core/i18n';
import { useCurrentItem, useStore } from '../../core/store';
import { Button, DialogFrame } from '../controls';
import { copyText, openFileWithDefault, revealFile } from '../menus';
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

const LIST = 'grid grid-cols-[120px_minmax(0,1fr)] gap-x-4 gap-y-3 tabular-nums';

const rows = (list: readonly InfoRow[]) =>
  list.map((r) => (
    <Row key={r.label} label={r.label}>
      {r.value}
    </Row>
  ));

export function InfoDialog() {
  const t = useT();
  const lang = useLang();
  const item = useCurrentItem();
  const duration = useStore((s) => s.duration);
  const videoSize = useStore((s) => s.videoSize);
  const facts = useStore((s) => s.facts);

  // With no video there is nothing to describe; an invisible dialog would
  // still hold the keyboard, so it is closed instead.
  useEffect(() => {
    if (!item) closeDialog();
  }, [item]);
  if (!item) return null;

  const file: InfoRow[] = [
    { label: t('name'), value: item.name },
    { label: t('path'), value: pathText(item.path) },
    { label: t('fileSize'), value: sizeText(item.size) },
  ];
  const modified: InfoRow = { label: t('modified'), value: modifiedText(item.modified, lang) };
  // Without the prober's answer the element's own figures are all there is.
  const [general, ...streams]: InfoSection[] = facts
    ? describeFacts(facts, lang)
    : [
        {
          title: '',
          rows: [
            { label: t('duration'), value: clockText(duration) },
            {
              label: t('resolution'),
              value: videoSize ? `${videoSize.w} × ${videoSize.h}` : NO_VALUE,
            },
            { label: t('frameRate'), value: `~${readout.fps} fps` },
          ],
        },
      ];
  const whole: InfoSection = { title: '', rows: [...file, ...general.rows, modified] };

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
      <dl className={LIST}>{rows(whole.rows)}</dl>
      {streams.map((section) => (
        <section key={section.title} aria-label={section.title} className="mt-5">
          <h3 className="mb-2 text-title-sm text-primary">{section.title}</h3>
          <dl className={LIST}>{rows(section.rows)}</dl>
        </section>
      ))}
      <div className="mt-5 flex flex-wrap gap-2">
        <Button variant="tonal" icon="open_in_new" onClick={() => openFileWithDefault(item.path)}>
          {t('openDefaultApp')}
        </Button>
        {facts && (
          <Button
            variant="tonal"
            icon="content_copy"
            onClick={() => void copyText(infoText([whole, ...streams]), 'infoCopied')}
          >
            {t('copyAll')}
          </Button>
        )}
      </div>
    </DialogFrame>
  );
}
