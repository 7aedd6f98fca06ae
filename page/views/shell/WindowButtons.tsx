import { useEffect, useState } from 'react';
import { useT } from '../../core/i18n';
import { saveAndClose } from '../../core/queue';
import { isMaximized, minimizeWindow, onWindowResized, toggleMaximize } from '../../core/shell';
import { Icon, cx } from '../controls';

export interface WindowButtonsProps {
  /** White icons for use over video. */
  light?: boolean;
  /** Leave out the maximise/restore button. */
  noMaximize?: boolean;
}

/** Minimise, maximise/restore and close; the maximised state is re-read on every resize. */
export function WindowButtons({ light = false, noMaximize = false }: WindowButtonsProps) {
  const t = useT();
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    const refresh = () => {
      // A failed query keeps the last known state; the next resize asks again.
      isMaximized().then(
        (m) => live && setMaximized(m),
        () => {},
      );
    };
    refresh();
    const off = onWindowResized(refresh);
    return () => {
      live = false;
      off();
    };
  }, []);

  const base = cx(
    'inline-flex h-9 w-11 items-center justify-center transition-colors duration-150',
    light ? 'text-white hover:bg-white/15' : 'text-on-surface-variant hover:bg-on-surface/[.08]',
  );
  return (
    <div className="flex shrink-0 items-center self-start">
      <button
        type="button"
        className={base}
        title={t('minimize')}
        aria-label={t('minimize')}
        onClick={() => minimizeWindow().catch(() => {})}
      >
        <Icon name="remove" size={18} />
      </button>
      {!noMaximize && (
        <button
          type="button"
          className={base}
          // The name says what a press does, so it alone carries the state.
          title={t(maximized ? 'restore' : 'maximize')}
          aria-label={t(maximized ? 'restore' : 'maximize')}
          onClick={() => toggleMaximize().catch(() => {})}
        >
          <Icon name={maximized ? 'filter_none' : 'crop_square'} size={16} />
        </button>
      )}
      <button
        type="button"
        className={cx(base, 'hover:!bg-error hover:!text-on-error')}
        title={t('close')}
        aria-label={t('close')}
        onClick={() => void saveAndClose()}
      >
        <Icon name="close" size={18} />
      </button>
    </div>
  );
}
