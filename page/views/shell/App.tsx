import { useState } from 'react';
import { useStore } from '../../core/store';
import { cx } from '../controls';
import { HomeScreen } from '../home/HomeScreen';
import { ContextMenu } from '../overlays/ContextMenu';
import { DialogHost } from '../overlays/DialogHost';
import { Toast } from '../overlays/Toast';
import { PlayerScreen } from '../player/PlayerScreen';
import { SettingsScreen } from '../settings/SettingsScreen';
import { DropOverlay } from './DropOverlay';
import { LoadingScreen } from './LoadingScreen';
import { TitleBar } from './TitleBar';
import { useGlobalServices } from './useGlobalServices';

/**
 * The player screen, faded in when the user went to it inside the window. A video handed in
 * from outside shows at once, so its picture is the first thing seen. Read as the screen
 * appears: a later entry must not start the screen's fade over.
 */
function PlayerFrame() {
  const [fade] = useState(() => useStore.getState().entrance === 'inside');
  return (
    <div data-testid="player-frame" className={cx('h-full', fade && 'animate-fade-in')}>
      <PlayerScreen />
    </div>
  );
}

/** The application root: loading screen, then the screen named by the store, with the overlays above. */
export function App() {
  useGlobalServices();
  const ready = useStore((s) => s.ready);
  const screen = useStore((s) => s.screen);
  const dragOver = useStore((s) => s.dragOver);

  return (
    <>
      {!ready ? (
        <LoadingScreen />
      ) : (
        <div className="flex h-full flex-col bg-surface text-on-surface">
          {screen === 'player' ? (
            <PlayerFrame />
          ) : (
            <>
              <TitleBar />
              <main
                key={screen}
                className="mx-3 mb-3 min-h-0 flex-1 animate-rise overflow-hidden rounded-m3-lg bg-surface-container-low"
              >
                {screen === 'settings' ? <SettingsScreen /> : <HomeScreen />}
              </main>
            </>
          )}
        </div>
      )}
      <DialogHost />
      <ContextMenu />
      <Toast />
      {dragOver && <DropOverlay />}
    </>
  );
}
