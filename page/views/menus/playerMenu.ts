import {
  chapterLabel,
  chapterTarget,
  chaptersOf,
  currentChapter,
  stepChapter,
} from '../../core/chapters';
import { t } from '../../core/i18n';
import { clockText } from '../../core/text';
import {
  currentItem,
  useStore,
  type MenuEntry,
  type MenuItem,
  type StoreState,
} from '../../core/store';
import { shortcutLabel } from '../shortcuts';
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

const REPEAT_LABELS = { off: 'repOff', all: 'repAll', one: 'repOne' } as const;

function skipItems(): MenuItem[] {
  return [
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
}

/** The file's chapters, the playing one checked, each with its start; then a step either way. */
function chapterItems(s: StoreState): MenuItem[] {
  const now = currentChapter(s);
  const step = (direction: 1 | -1, label: 'previousChapter' | 'nextChapter'): MenuEntry => ({
    label: t(label),
    shortcut: shortcutLabel(label),
    // The keys go on to the next or previous video from here; the entry only steps chapters.
    disabled: chapterTarget(s, direction) === null,
    onClick: () => void stepChapter(state(), direction),
  });
  return [
    ...chaptersOf(s).map((chapter, i): MenuEntry => ({
      label: chapterLabel(chapter, i, t),
      checked: i === now,
      radio: true,
      shortcut: clockText(chapter.start),
      onClick: () => state().seek(chapter.start),
    })),
    DIVIDER,
    step(-1, 'previousChapter'),
    step(1, 'nextChapter'),
  ];
}

function chapterEntry(s: StoreState): MenuItem[] {
  if (chaptersOf(s).length === 0) return [];
  return [{ label: t('chapters'), icon: 'view_list', children: chapterItems(s) }];
}

function queueItems(s: StoreState): MenuItem[] {
  return [
    {
      label: t('previous'),
      icon: 'skip_previous',
      shortcut: shortcutLabel('previous'),
      onClick: () => state().prev(),
    },
    {
      label: t('next'),
      icon: 'skip_next',
      shortcut: shortcutLabel('next'),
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
      label: `${t('repeat')}: ${t(REPEAT_LABELS[s.repeat])}`,
      icon: s.repeat === 'one' ? 'repeat_one' : 'repeat',
      onClick: () => state().cycleRepeat(),
    },
    DIVIDER,
    {
      label: t(s.showQueue ? 'hidePlaylist' : 'showPlaylist'),
      icon: 'playlist_play',
      shortcut: shortcutLabel('playlist'),
      onClick: () => state().set({ showQueue: !state().showQueue }),
    },
  ];
}

function subtitleItems(s: StoreState): MenuItem[] {
  return [
    { label: t('off'), checked: s.subIndex < 0, onClick: () => void state().selectSub(-1) },
    ...s.subTracks.map((track, i): MenuEntry => ({
      label: track.label,
      checked: s.subIndex === i,
      onClick: () => void state().selectSub(i),
    })),
    DIVIDER,
    { label: t('loadSubtitle'), icon: 'upload_file', onClick: () => void state().loadSubFile() },
    {
      label: t('sub2'),
      icon: 'closed_caption',
      shortcut: shortcutLabel('cycleSub2'),
      onClick: () => state().cycleSub2(),
    },
    {
      label: t('subDelayDec'),
      icon: 'remove',
      shortcut: shortcutLabel('subEarlier'),
      onClick: () => state().setSubDelay(state().subDelay - SUB_DELAY_STEP_MS),
    },
    {
      label: t('subDelayInc'),
      icon: 'add',
      shortcut: shortcutLabel('subLater'),
      onClick: () => state().setSubDelay(state().subDelay + SUB_DELAY_STEP_MS),
    },
    openDialogEntry('subSettings', 'text_fields', 'subs'),
  ];
}

/** The file's own audio tracks, when there is a choice, then a divider. */
function audioTrackItems(s: StoreState): MenuItem[] {
  if (s.audioTracks.length < 2) return [];
  return [
    ...s.audioTracks.map((track, i): MenuEntry => ({
      label: track.label,
      checked: s.audioIndex === i,
      onClick: () => state().selectAudio(i),
    })),
    DIVIDER,
  ];
}

function audioItems(s: StoreState): MenuItem[] {
  return [
    ...audioTrackItems(s),
    {
      label: t('mute'),
      icon: 'volume_off',
      checked: s.settings.muted,
      shortcut: shortcutLabel('mute'),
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
}

function videoItems(s: StoreState): MenuItem[] {
  const flip = (key: 'flipH' | 'flipV', icon: string): MenuEntry => ({
    label: t(key),
    icon,
    checked: s.adjust[key],
    onClick: () => state().setAdjust({ [key]: !state().adjust[key] }),
  });
  return [
    ...FITS.map(([fit, label]): MenuEntry => ({
      label: t(label),
      checked: s.adjust.fit === fit,
      onClick: () => state().setAdjust({ fit }),
    })),
    DIVIDER,
    {
      label: t('rotateRight'),
      icon: 'rotate_right',
      shortcut: shortcutLabel('rotate'),
      onClick: () => state().setAdjust({ rotate: (state().adjust.rotate + 90) % 360 }),
    },
    flip('flipH', 'flip'),
    flip('flipV', 'flip_v'),
    { label: t('resetAdjust'), icon: 'restart_alt', onClick: () => state().resetAdjust() },
    openDialogEntry('videoAdjust', 'tune', 'adjust'),
  ];
}

function fileItems(path: string): MenuItem[] {
  const [reveal, copy, openDefault] = fileEntries(path);
  return [
    reveal,
    copy,
    openDialogEntry('fileInfo', 'info', 'info', shortcutLabel('info')),
    openDefault,
  ];
}

/** The player's right-click menu, built from the store as it is when the menu opens. */
export function playerMenuItems(): MenuItem[] {
  const s = state();
  const item = currentItem(s);
  return [
    {
      label: t(s.playing ? 'pause' : 'play'),
      icon: s.playing ? 'pause' : 'play_arrow',
      shortcut: shortcutLabel('togglePlay'),
      onClick: () => state().togglePlay(),
    },
    { label: t('skip'), icon: 'fast_forward', children: skipItems() },
    ...chapterEntry(s),
    { label: t('speed'), icon: 'speed', children: rateEntries(s) },
    { label: t('queue'), icon: 'queue_music', children: queueItems(s) },
    DIVIDER,
    { label: t('subtitles'), icon: 'closed_caption', children: subtitleItems(s) },
    { label: t('audio'), icon: 'volume_up', children: audioItems(s) },
    { label: t('video'), icon: 'tune', children: videoItems(s) },
    loopEntry(s, true),
    DIVIDER,
    {
      label: t('screenshot'),
      icon: 'photo_camera',
      shortcut: shortcutLabel('screenshot'),
      onClick: () => void state().screenshot(),
    },
    { label: t('copyFrame'), icon: 'content_copy', onClick: () => void state().copyFrame() },
    DIVIDER,
    {
      label: t(s.fullscreen ? 'exitFullscreen' : 'fullscreen'),
      icon: s.fullscreen ? 'fullscreen_exit' : 'fullscreen',
      shortcut: shortcutLabel('fullscreen'),
      onClick: () => void state().toggleFullscreen(),
    },
    {
      label: t('miniPlayer'),
      icon: 'picture_in_picture_alt',
      shortcut: shortcutLabel('mini'),
      onClick: () => void state().toggleMini(),
    },
    alwaysOnTopEntry(s),
    DIVIDER,
    {
      label: t('file'),
      icon: 'description',
      disabled: !item,
      children: item ? fileItems(item.path) : [],
    },
    { label: t('closeVideo'), icon: 'close', onClick: () => state().closeVideo() },
  ];
}
