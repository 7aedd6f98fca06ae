import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { splitStyle } from '../../core/subtitles';
import { Button } from '../controls';
import { shortcutLabel } from '../shortcuts';

/**
 * While a line waits to be marked by ear: the line itself, and the way to
 * mark it without the keyboard. Stands below the top bar so the video and its
 * controls stay usable to reach the moment.
 */
export function SyncBanner() {
  const t = useT();
  const line = useStore((s) => s.syncLine);
  if (!line) return null;
  const text = splitStyle(line.text)
    .map((runs) => runs.map((run) => run.text).join(''))
    .join(' ');
  const { markSync, cancelSync } = useStore.getState();
  const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();
  return (
    <div
      data-testid="sync-banner"
      role="status"
      onPointerDown={stop}
      onPointerUp={stop}
      onDoubleClick={stop}
      className="absolute left-1/2 top-20 z-30 flex max-w-[80%] -translate-x-1/2 items-center gap-4 rounded-m3-md bg-black/75 px-4 py-3 text-white shadow-lg"
    >
      <div className="min-w-0">
        <div className="text-label-md text-white/75">
          {t('syncListen', { key: shortcutLabel('syncMark') })}
        </div>
        <div className="truncate text-body-lg">“{text}”</div>
      </div>
      <Button variant="filled" icon="sync" onClick={markSync}>
        {t('syncMark')}
      </Button>
      <Button variant="text" className="!text-white" onClick={cancelSync}>
        {t('cancel')}
      </Button>
    </div>
  );
}
