import { useT } from '../../core/i18n';
import type { MessageKey } from '../../core/i18n';
import { useStore } from '../../core/store';
import type { VideoFile } from '../../core/store';
import { Button, Icon } from '../controls';
import { openFileWithDefault, revealFile } from '../menus';

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

/** The card over a video that cannot be played, with its three ways out. */
export function ErrorPanel({ item, message }: { item: VideoFile; message: MessageKey }) {
  const t = useT();
  const next = useStore((s) => s.next);
  return (
    <div
      data-testid="player-error"
      className="absolute inset-0 z-20 flex animate-fade-in items-center justify-center bg-black/70 p-6"
      // The panel is part of the surface; its clicks must not toggle playback.
      onPointerDown={stop}
      onPointerUp={stop}
      onDoubleClick={stop}
      onWheel={stop}
    >
      <div
        role="alertdialog"
        aria-label={t('cannotPlay')}
        className="flex w-full max-w-[448px] animate-scale-in flex-col gap-3 rounded-m3-xl bg-surface-container-high p-6 text-on-surface shadow-2xl"
      >
        <div className="flex items-center gap-3 text-error">
          <Icon name="error" fill size={28} />
          <h2 className="text-title-lg text-on-surface">{t('cannotPlay')}</h2>
        </div>
        <p className="selectable break-all text-title-sm">{item.name}</p>
        <p className="selectable text-body-md text-on-surface-variant">{t(message)}</p>
        <div className="mt-3 flex flex-wrap justify-end gap-2">
          <Button variant="text" onClick={() => revealFile(item.path)}>
            {t('showInFolder')}
          </Button>
          <Button variant="tonal" icon="open_in_new" onClick={() => openFileWithDefault(item.path)}>
            {t('openDefaultApp')}
          </Button>
          <Button onClick={() => next(false)}>{t('skipNext')}</Button>
        </div>
      </div>
    </div>
  );
}
