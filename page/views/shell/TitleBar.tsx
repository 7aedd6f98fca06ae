import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { AppIcon, IconButton, cx } from '../controls';
import { shortcutLabel } from '../shortcuts';
import { DragRegion, dragRegionHandlers } from './DragRegion';
import { WindowButtons } from './WindowButtons';

/** The bar above the home and settings screens; all of it that is not a button drags the window. */
export function TitleBar() {
  const t = useT();
  const screen = useStore((s) => s.screen);
  const prevScreen = useStore((s) => s.prevScreen);
  const index = useStore((s) => s.index);
  const syncing = useStore((s) => s.syncing);
  const fullscreen = useStore((s) => s.fullscreen);
  const go = useStore((s) => s.go);
  const syncLibrary = useStore((s) => s.syncLibrary);
  const toggleFullscreen = useStore((s) => s.toggleFullscreen);
  const inSettings = screen === 'settings';

  const back = () => {
    // The player may have been closed while settings was open.
    go(prevScreen === 'player' && index < 0 ? 'home' : prevScreen);
  };

  return (
    <header
      {...dragRegionHandlers}
      data-testid="title-bar"
      className="flex h-14 shrink-0 items-center gap-1 pl-4"
    >
      {inSettings && <IconButton icon="arrow_back" title={t('back')} onClick={back} />}
      <div className="pointer-events-none flex items-center gap-2.5 pl-1">
        <AppIcon size={26} />
        {/* The heading of the home and settings screens: where a screen reader starts. */}
        <h1 className="flex items-center gap-2.5">
          <span className="text-title-md">Orvena</span>
          {inSettings && (
            <span className="text-title-md text-on-surface-variant">/ {t('settings')}</span>
          )}
        </h1>
      </div>
      <DragRegion className="h-full flex-1" />
      {screen === 'home' && (
        <IconButton
          icon="refresh"
          title={`${t('refreshLibrary')} (F5)`}
          disabled={syncing}
          onClick={() => void syncLibrary(false, true)}
          className={cx(
            '[&_svg]:transition-transform [&_svg]:duration-500',
            syncing ? '[&_svg]:animate-spin' : 'hover:[&_svg]:rotate-180',
          )}
        />
      )}
      {!inSettings && (
        <IconButton
          icon="settings"
          title={t('settings')}
          onClick={() => go('settings')}
          className="[&_svg]:transition-transform [&_svg]:duration-500 hover:[&_svg]:rotate-90"
        />
      )}
      <IconButton
        icon={fullscreen ? 'fullscreen_exit' : 'fullscreen'}
        title={`${fullscreen ? t('exitFullscreen') : t('fullscreen')} (${shortcutLabel('fullscreenAnywhere')})`}
        onClick={() => void toggleFullscreen()}
      />
      <div className="ml-1 self-start">
        <WindowButtons />
      </div>
    </header>
  );
}
