import type { MouseEvent } from 'react';
import { useStore } from '../../core/store';
import { cx } from '../controls';
import { openMenuAtPointer, playerMenuItems } from '../menus';
import { BottomBar } from './BottomBar';
import { PlaylistPanel } from './PlaylistPanel';
import { TopBar } from './TopBar';
import { useAutoHide } from './useAutoHide';
import { VideoSurface } from './VideoSurface';

/**
 * The screen while a video is loaded: the video area with its bars and, on the
 * right, the playlist panel. The same tree serves the normal, fullscreen and
 * mini layouts; only the bars and the panel change with them.
 */
export function PlayerScreen() {
  const showQueue = useStore((s) => s.showQueue);
  const mini = useStore((s) => s.mini);
  const fullscreen = useStore((s) => s.fullscreen);
  const { visible, moved, barHandlers } = useAutoHide();
  const onMove = (e: MouseEvent) => moved(e.screenX, e.screenY);

  return (
    <div
      data-testid="player-screen"
      data-mode={mini ? 'mini' : fullscreen ? 'fullscreen' : 'normal'}
      className={cx(
        'flex h-full w-full overflow-hidden bg-black',
        // Hidden over everything, the playlist's own pointer cursors included.
        !visible && 'cursor-none [&_*]:!cursor-none',
      )}
      onMouseMove={onMove}
    >
      {/* The video and its bars are the screen's main content; the playlist stands beside it. */}
      <main
        className="relative min-w-0 flex-1 overflow-hidden"
        onContextMenu={(e) => openMenuAtPointer(e, playerMenuItems())}
      >
        <VideoSurface overlaysVisible={visible} onPointerMoved={onMove} />
        <TopBar visible={visible} {...barHandlers} />
        <BottomBar visible={visible} {...barHandlers} />
      </main>
      {showQueue && !mini && <PlaylistPanel />}
    </div>
  );
}
