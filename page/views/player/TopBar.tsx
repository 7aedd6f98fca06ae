import { useRef } from 'react';
import { useT } from '../../core/i18n';
import { saveAndClose } from '../../core/queue';
import { useCurrentItem, useStore } from '../../core/store';
import { IconButton, cx } from '../controls';
import { dragRegionHandlers } from '../shell/DragRegion';
import { WindowButtons } from '../shell/WindowButtons';
import { ON_VIDEO_BUTTON, barVisibility } from './overlayStyles';
import type { BarHandlers } from './useAutoHide';
import { useMeasuredBar } from './barCover';

export interface TopBarProps extends BarHandlers {
  visible: boolean;
}

/** File name and the way out, over the top of the video; the bar itself drags the window. */
export function TopBar({ visible, ...bar }: TopBarProps) {
  const t = useT();
  const item = useCurrentItem();
  const mini = useStore((s) => s.mini);
  const fullscreen = useStore((s) => s.fullscreen);
  const closeVideo = useStore((s) => s.closeVideo);
  const ref = useRef<HTMLElement>(null);
  useMeasuredBar('top', ref);
  const toggleMini = useStore((s) => s.toggleMini);
  const toggleFullscreen = useStore((s) => s.toggleFullscreen);

  return (
    <header
      ref={ref}
      data-testid="player-top-bar"
      // A fullscreen window has nowhere to be dragged to or maximised from.
      {...(fullscreen ? {} : dragRegionHandlers)}
      {...bar}
      className={cx(
        'absolute inset-x-0 top-0 z-20 flex h-16 items-start gap-1 bg-gradient-to-b from-black/70 via-black/30 to-transparent pt-2',
        mini ? 'pl-3' : 'pl-2',
        barVisibility(visible),
      )}
    >
      {!mini && (
        <IconButton
          icon="arrow_back"
          title={t('back')}
          onClick={closeVideo}
          className={ON_VIDEO_BUTTON}
        />
      )}
      {/* The file name heads the screen, the way the window title names it. */}
      <h1
        className={cx(
          'pointer-events-none min-w-0 flex-1 truncate pt-2 text-white drop-shadow',
          mini ? 'text-label-lg' : 'pl-1 text-title-md',
        )}
        title={item?.name}
      >
        {item?.name ?? ''}
      </h1>
      {mini ? (
        <div className="flex shrink-0 items-center gap-0.5 pr-1">
          <IconButton
            icon="open_in_full"
            size="sm"
            title={t('exitMini')}
            onClick={() => void toggleMini()}
            className={ON_VIDEO_BUTTON}
          />
          <IconButton
            icon="close"
            size="sm"
            title={t('close')}
            onClick={() => void saveAndClose()}
            className={ON_VIDEO_BUTTON}
          />
        </div>
      ) : fullscreen ? (
        <div className="shrink-0 pr-2">
          <IconButton
            icon="fullscreen_exit"
            title={t('exitFullscreen')}
            onClick={() => void toggleFullscreen(false)}
            className={ON_VIDEO_BUTTON}
          />
        </div>
      ) : (
        <div className="-mt-2 shrink-0">
          <WindowButtons light />
        </div>
      )}
    </header>
  );
}
