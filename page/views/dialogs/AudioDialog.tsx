import { useEffect, useRef } from 'react';
import { readout } from '../../core/playback';
import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { Button, DialogFrame, Icon, Slider, Switch, cx } from '../controls';
import { DialogField } from './DialogField';
import { TrackRow } from './TrackRow';
import { closeDialog } from './close';

/** The file's own audio tracks as radio rows; nothing when the file has only one. */
function AudioTracks() {
  const t = useT();
  const tracks = useStore((s) => s.audioTracks);
  const current = useStore((s) => s.audioIndex);
  if (tracks.length < 2) return null;
  return (
    <DialogField label={t('audioTrack')}>
      <div role="radiogroup" aria-label={t('audioTrack')} className="mb-2 flex flex-col gap-1">
        {tracks.map((track, i) => (
          <TrackRow
            key={track.index}
            label={track.label}
            selected={current === i}
            onSelect={() => useStore.getState().selectAudio(i)}
          />
        ))}
      </div>
    </DialogField>
  );
}

export function AudioDialog() {
  const t = useT();
  const boost = useStore((s) => s.boost);
  const night = useStore((s) => s.night);
  const { setFx } = useStore.getState();
  // The engine finds out when it first tries to build the effects; a change
  // of boost or night mode re-renders this and picks up the answer.
  const available = readout.fxAvailable;
  const controls = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // Inert: neither pointer, keyboard nor assistive technology reaches the controls.
    controls.current?.toggleAttribute('inert', !available);
  }, [available]);

  return (
    <DialogFrame
      title={t('audioFx')}
      onClose={closeDialog}
      actions={
        <Button variant="text" onClick={closeDialog}>
          {t('done')}
        </Button>
      }
    >
      <AudioTracks />
      {!available && (
        <div
          role="alert"
          className="mb-4 flex items-start gap-3 rounded-m3-sm bg-error-container p-3 text-body-md text-on-error-container"
        >
          <Icon name="error" size={20} />
          <span>{t('fxUnavailable')}</span>
        </div>
      )}
      <div
        ref={controls}
        aria-disabled={!available || undefined}
        className={cx(!available && 'pointer-events-none opacity-40')}
      >
        <DialogField label={t('volumeBoost')} value={`${Math.round(boost * 100)}%`}>
          <Slider
            label={t('volumeBoost')}
            value={boost}
            min={1}
            max={2}
            step={0.05}
            disabled={!available}
            onChange={(v) => setFx(v, useStore.getState().night)}
          />
        </DialogField>
        <div className="mt-4 flex items-center gap-4">
          <div className="min-w-0 flex-1">
            <div className="text-title-sm text-on-surface">{t('nightMode')}</div>
            <div className="text-body-md text-on-surface-variant">{t('nightModeDesc')}</div>
          </div>
          <Switch
            label={t('nightMode')}
            checked={night}
            disabled={!available}
            onChange={(v) => setFx(useStore.getState().boost, v)}
          />
        </div>
      </div>
    </DialogFrame>
  );
}
