import { useEffect, useState } from 'react';
import { clockText } from '../../core/text';
import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { Button, Chip, DialogFrame, Icon } from '../controls';
import { closeDialog } from './close';

export const SLEEP_MINUTES = [15, 30, 45, 60, 90, 120] as const;

/** Whole seconds until the timer stops playback, never below 0. */
export function secondsLeft(sleepAt: number, now: number): number {
  return Math.max(0, Math.floor((sleepAt - now) / 1000));
}

export function SleepDialog() {
  const t = useT();
  const sleepAt = useStore((s) => s.sleepAt);
  const endOfVideo = useStore((s) => s.sleepEndOfVideo);
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);

  const choose = (value: number | 'video' | null) => {
    useStore.getState().setSleep(value);
    closeDialog();
  };
  const active = sleepAt !== null || endOfVideo;

  return (
    <DialogFrame
      title={t('sleepTimer')}
      onClose={closeDialog}
      actions={
        <Button variant="text" onClick={closeDialog}>
          {t('close')}
        </Button>
      }
    >
      {active && (
        <div className="mb-4 flex items-center gap-3 rounded-m3-md bg-primary-container p-4 text-on-primary-container">
          <Icon name="bedtime" fill />
          <span className="min-w-0 flex-1 text-body-lg tabular-nums">
            {endOfVideo
              ? t('sleepEndOfVideo')
              : t('sleepRemaining', { time: clockText(secondsLeft(sleepAt ?? now, now)) })}
          </span>
          <Button variant="text" onClick={() => choose(null)}>
            {t('turnOff')}
          </Button>
        </div>
      )}
      <div className="flex flex-wrap gap-2">
        {SLEEP_MINUTES.map((n) => (
          <Chip key={n} icon="schedule" onClick={() => choose(n)}>
            {t('nMinutes', { n })}
          </Chip>
        ))}
        <Chip icon="movie" selected={endOfVideo} onClick={() => choose('video')}>
          {t('afterThisVideo')}
        </Chip>
      </div>
    </DialogFrame>
  );
}
