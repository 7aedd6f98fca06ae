import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { IconButton, cx } from '../controls';
import { moreMenuItems, openMenuFromButton, speedMenuItems, useMenuExpanded } from '../menus';
import { shortcutLabel as key } from '../shortcuts';
import { ON_VIDEO_ACTIVE, ON_VIDEO_BUTTON } from './overlayStyles';
import { SeekBar } from './SeekBar';
import { TimeReadout } from './TimeReadout';
import { VolumeControl } from './VolumeControl';

const onVideo = (active = false) => cx(ON_VIDEO_BUTTON, active && ON_VIDEO_ACTIVE);

/** The seek bar with every playback control under it (normal and fullscreen layouts). */
export function ControlBar() {
  const t = useT();
  const playing = useStore((s) => s.playing);
  const queueLength = useStore((s) => s.queue.length);
  const shuffle = useStore((s) => s.shuffle);
  const repeat = useStore((s) => s.repeat);
  const rate = useStore((s) => s.rate);
  const subIndex = useStore((s) => s.subIndex);
  const trackCount = useStore((s) => s.subTracks.length);
  const showQueue = useStore((s) => s.showQueue);
  const fullscreen = useStore((s) => s.fullscreen);
  const speedOpen = useMenuExpanded('speed');
  const moreOpen = useMenuExpanded('more');
  const a = useStore.getState;

  return (
    <div className="px-5 pb-4">
      <SeekBar />
      <div className="mt-1 flex items-center gap-1">
        <IconButton
          icon={playing ? 'pause' : 'play_arrow'}
          variant="filled"
          fill
          title={`${t('playPause')} (${key('togglePlay')})`}
          onClick={() => a().togglePlay()}
        />
        <IconButton
          icon="skip_previous"
          fill
          title={`${t('previous')} (${key('previous')})`}
          disabled={queueLength === 0}
          onClick={() => a().prev()}
          className={onVideo()}
        />
        <IconButton
          icon="skip_next"
          fill
          title={`${t('next')} (${key('next')})`}
          disabled={queueLength < 2}
          onClick={() => a().next(false)}
          className={onVideo()}
        />
        <VolumeControl />
        <TimeReadout className="ml-2" />
        <div className="flex-1" />
        <IconButton
          icon="shuffle"
          title={t('shuffle')}
          active={shuffle}
          pressed={shuffle}
          onClick={() => a().toggleShuffle()}
          className={onVideo(shuffle)}
        />
        <IconButton
          icon={repeat === 'one' ? 'repeat_one' : 'repeat'}
          title={t('repeat')}
          active={repeat !== 'off'}
          pressed={repeat !== 'off'}
          onClick={() => a().cycleRepeat()}
          className={onVideo(repeat !== 'off')}
        />
        <button
          type="button"
          title={t('speed')}
          aria-label={`${t('speed')} ${rate}×`}
          aria-haspopup="menu"
          aria-expanded={speedOpen}
          data-menu-button="speed"
          onClick={(e) => openMenuFromButton(e, speedMenuItems(), { up: true })}
          className="focus-ring inline-flex h-10 min-w-[3.25rem] items-center justify-center rounded-full px-3 text-label-lg tabular-nums text-white outline-none transition-colors duration-200 hover:bg-white/15 active:scale-95"
        >
          {rate}×
        </button>
        <IconButton
          icon={subIndex >= 0 ? 'closed_caption' : 'closed_caption_disabled'}
          fill={subIndex >= 0}
          title={`${t('subtitles')} (${key('cycleSub')})${trackCount > 0 ? ` · ${trackCount}` : ''}`}
          onClick={() => a().openDialog({ type: 'subs' })}
          className={onVideo()}
        />
        <IconButton
          icon="queue_music"
          title={`${t('queue')} (${key('playlist')})`}
          active={showQueue}
          pressed={showQueue}
          onClick={() => a().set({ showQueue: !a().showQueue })}
          className={onVideo(showQueue)}
        />
        <IconButton
          icon="more_vert"
          title={t('more')}
          menu={{ name: 'more', expanded: moreOpen }}
          onClick={(e) => openMenuFromButton(e, moreMenuItems(), { up: true, right: true })}
          className={onVideo()}
        />
        <IconButton
          icon="picture_in_picture_alt"
          title={t('miniPlayer')}
          onClick={() => void a().toggleMini()}
          className={onVideo()}
        />
        <IconButton
          icon={fullscreen ? 'fullscreen_exit' : 'fullscreen'}
          title={`${t('fullscreen')} (${key('fullscreen')})`}
          pressed={fullscreen}
          onClick={() => void a().toggleFullscreen()}
          className={onVideo()}
        />
      </div>
    </div>
  );
}

/** The mini player's controls: seek bar, previous, play/pause, next and the time. */
export function CompactControlBar() {
  const t = useT();
  const playing = useStore((s) => s.playing);
  const a = useStore.getState;
  return (
    <div className="px-3 pb-2">
      <SeekBar />
      <div className="flex items-center gap-0.5">
        <IconButton
          icon="skip_previous"
          size="sm"
          fill
          title={t('previous')}
          onClick={() => a().prev()}
          className={onVideo()}
        />
        <IconButton
          icon={playing ? 'pause' : 'play_arrow'}
          size="sm"
          fill
          title={t('playPause')}
          onClick={() => a().togglePlay()}
          className={onVideo()}
        />
        <IconButton
          icon="skip_next"
          size="sm"
          fill
          title={t('next')}
          onClick={() => a().next(false)}
          className={onVideo()}
        />
        <TimeReadout compact className="ml-2" />
      </div>
    </div>
  );
}
