import { t } from '../../core/i18n';
import { useStore, type MenuEntry, type MenuItem } from '../../core/store';
import {
  DIVIDER,
  alwaysOnTopEntry,
  fileEntries,
  loopEntry,
  openDialogEntry,
  rateEntries,
} from './entries';

const state = () => useStore.getState();

const SKIPS = [
  { seconds: 10, back: 'replay_10', forward: 'forward_10' },
  { seconds: 30, back: 'replay_30', forward: 'forward_30' },
  { seconds: 60, back: 'fast_rewind', forward: 'fast_forward' },
] as const;

const SUB_DELAY_STEP_MS = 100;
const BOOSTS = [1, 1.5, 2] as const;
const FITS = [
  ['contain', 'fitContain'],
  ['cover', 'fitCover'],
  ['fill', 'fitFill'],
] as const;

/** "10 s" below a minute, "1 min" from a minute on. */
function amount(seconds: number): string {
  return seconds < 60 ? t('nSeconds', { n: seconds }) : t('nMinutes', { n: seconds / 60 });
}

/** The player's right-click menu, built from the store as it is when the menu opens. */
export function playerMenuItems(): MenuItem[] {
  const s = state();
  const item = s.index >= 0 ? s.queue[s.index] : undefined;
  const repeatLabel = { off: 'repOff', all: 'repAll', one: 'repOne' } as const;

  const skip: MenuItem[] = [
    ...SKIPS.flatMap(({ seconds, back, forward }): MenuEntry[] => [
      {
        label: t('skipBack', { n: amount(seconds) }),
        icon: back,
        onClick: () => state().seekBy(-seconds),
      },
      {
        label: t('skipForward', { n: amount(seconds) }),
        icon: forward,
        onClick: () => state().seekBy(seconds),
      },
    ]),
    DIVIDER,
    { label: t('goStart'), icon: 'first_page', onClick: () => state().seek(0) },
  ];

  const queue: MenuItem[] = [
    {
      label: t('previous'),
      icon: 'skip_previous',
      shortcut: 'Shift+P',
      onClick: () => state().prev(),
    },
    {
      label: t('next'),
      icon: 'skip_next',
      shortcut: 'Shift+N',
      onClick: () => state().next(false),
    },
    DIVIDER,
    {
      label: t('shuffle'),
      icon: 'shuffle',
      checked: s.shuffle,
      onClick: () => state().toggleShuffle(),
    },
    {
      label: `${t('repeat')}: ${t(repeatLabel[s.repeat])}`,
      icon: s.repeat === 'one' ? 'repeat_one' : 'repeat',
      onClick: () => state().cycleRepeat(),
    },
    DIVIDER,
    {
      label: t(s.showQueue ? 'hidePlaylist' : 'showPlaylist'),
      icon: 'playlist_play',
      shortcut: 'Q',
      onClick: () => state().set({ showQueue: !state().showQueue }),
    },
  ];

  const subtitles: MenuItem[] = [
    { label: t('off'), checked: s.subIndex < 0, onClick: () => void state().selectSub(-1) },
    ...s.subTracks.map((track, i): MenuEntry => ({
      label: track.label,
      checked: s.subIndex === i,
      onClick: () => void state().selectSub(i),
    })),
    DIVIDER,
    { label: t('loadSubtitle'), icon: 'upload_file', onClick: () => void state().loadSubFile() },
    {
      label: t('subDelayDec'),
      icon: 'remove',
      shortcut: 'G',
      onClick: () => state().setSubDelay(state().subDelay - SUB_DELAY_STEP_MS),
    },
    {
      label: t('subDelayInc'),
      icon: 'add',
      shortcut: 'H',
      onClick: () => state().setSubDelay(state().subDelay + SUB_DELAY_STEP_MS),
    },
    openDialogEntry('subSettings', 'text_fields', 'subs'),
  ];

  const audio: MenuItem[] = [
    {
      label: t('mute'),
      icon: 'volume_off',
      checked: s.settings.muted,
      shortcut: 'M',
      onClick: () => state().toggleMute(),
    },
    {
      label: t('nightMode'),
      icon: 'bedtime',
      checked: s.night,
      onClick: () => state().setFx(state().boost, !state().night),
    },
    DIVIDER,
    ...BOOSTS.map((boost): MenuEntry => ({
      label: t('boostN', { n: Math.round(boost * 100) }),
      checked: Math.abs(s.boost - boost) < 0.01,
      onClick: () => state().setFx(boost, state().night),
    })),
    DIVIDER,
    openDialogEntry('audioFx', 'graphic_eq', 'audio'),
  ];

  const flip = (key: 'flipH' | 'flipV', icon: string): MenuEntry => ({
    label: t(key),
    icon,
    checked: s.adjust[key],
    onClick: () => state().setAdjust({ [key]: !state().adjust[key] }),
  });
  const video: MenuItem[] = [
    ...FITS.map(([fit, label]): MenuEntry => ({
      label: t(label),
      checked: s.adjust.fit === fit,
      onClick: () => state().setAdjust({ fit }),
    })),
    DIVIDER,
    {
      label: t('rotateRight'),
      icon: 'rotate_right',
      shortcut: 'R',
      onClick: () => state().setAdjust({ rotate: (state().adjust.rotate + 90) % 360 }),
    },
    flip('flipH', 'flip'),
    flip('flipV', 'flip_v'),
    { label: t('resetAdjust'), icon: 'restart_alt', onClick: () => state().resetAdjust() },
    openDialogEntry('videoAdjust', 'tune', 'adjust'),
  ];

  let file: MenuItem[] = [];
  if (item) {
    const [reveal, copy, openDefault] = fileEntries(item.path);
    file = [reveal, copy, openDialogEntry('fileInfo', 'info', 'info', 'I'), openDefault];
  }

  return [
    {
      label: t(s.playing ? 'pause' : 'play'),
      icon: s.playing ? 'pause' : 'play_arrow',
      shortcut: 'Space',
      onClick: () => state().togglePlay(),
    },
    { label: t('skip'), icon: 'fast_forward', children: skip },
    { label: t('speed'), icon: 'speed', children: rateEntries(s) },
    { label: t('queue'), icon: 'queue_music', children: queue },
    DIVIDER,
    { label: t('subtitles'), icon: 'closed_caption', children: subtitles },
    { label: t('audio'), icon: 'volume_up', children: audio },
    { label: t('video'), icon: 'tune', children: video },
    loopEntry(s, true),
    DIVIDER,
    {
      label: t('screenshot'),
      icon: 'photo_camera',
      shortcut: 'S',
      onClick: () => void state().screenshot(),
    },
    { label: t('copyFrame'), icon: 'content_copy', onClick: () => void state().copyFrame() },
    DIVIDER,
    {
      label: t(s.fullscreen ? 'exitFullscreen' : 'fullscreen'),
      icon: s.fullscreen ? 'fullscreen_exit' : 'fullscreen',
      shortcut: 'F',
      onClick: () => void state().toggleFullscreen(),
    },
    {
      label: t('miniPlayer'),
      icon: 'picture_in_picture_alt',
      shortcut: 'T',
      onClick: () => void state().toggleMini(),
    },
    alwaysOnTopEntry(s),
    DIVIDER,
    { label: t('file'), icon: 'description', disabled: !item, children: file },
    { label: t('closeVideo'), icon: 'close', onClick: () => state().closeVideo() },
  ];
}
