import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { IconButton, Slider, cx } from '../controls';
import { ON_VIDEO_BUTTON } from './overlayStyles';

export function muteIcon(volume: number, muted: boolean) {
  if (muted || volume <= 0) return 'volume_off';
  return volume < 0.4 ? 'volume_down' : 'volume_up';
}

/** Mute button with a slider that slides open while the group is hovered or focused. */
export function VolumeControl() {
  const t = useT();
  const volume = useStore((s) => s.settings.volume);
  const muted = useStore((s) => s.settings.muted);
  const setVolume = useStore((s) => s.setVolume);
  const toggleMute = useStore((s) => s.toggleMute);

  return (
    <div className="group/volume flex items-center">
      <IconButton
        icon={muteIcon(volume, muted)}
        title={`${t('mute')} (M)`}
        pressed={muted}
        onClick={toggleMute}
        className={ON_VIDEO_BUTTON}
      />
      <div
        className={cx(
          'w-0 overflow-hidden opacity-0 transition-all duration-200 ease-emphasized',
          'group-focus-within/volume:ml-1 group-focus-within/volume:w-24 group-focus-within/volume:opacity-100',
          'group-hover/volume:ml-1 group-hover/volume:w-24 group-hover/volume:opacity-100',
        )}
      >
        <Slider
          value={muted ? 0 : volume}
          min={0}
          max={1}
          step={0.01}
          onChange={setVolume}
          label={t('volume')}
          className="w-24"
        />
      </div>
    </div>
  );
}
