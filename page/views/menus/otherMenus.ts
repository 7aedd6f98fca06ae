import { clockText } from '../../core/text';
import { t } from '../../core/i18n';
import { pathKey } from '../../core/paths';
import { currentItem, useStore, type MenuEntry, type MenuItem } from '../../core/store';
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

/** The control bar's more menu. */
export function moreMenuItems(): MenuItem[] {
  const s = state();
  const item = currentItem(s);
  const marks = item ? (s.bookmarks[pathKey(item.path)] ?? []) : [];

  const bookmarks: MenuItem[] = [
    {
      label: t('bookmarkAdd'),
      icon: 'bookmark_add',
      shortcut: shortcutLabel('bookmark'),
      onClick: () => state().toggleBookmark(),
    },
  ];
  if (marks.length > 0) {
    bookmarks.push(
      DIVIDER,
      ...marks.map((at): MenuEntry => ({
        label: clockText(at),
        icon: 'bookmark',
        onClick: () => state().seek(at),
      })),
      DIVIDER,
      {
        label: t('bookmarkClear'),
        icon: 'close',
        danger: true,
        onClick: () => state().clearBookmarks(),
      },
    );
  } else {
    bookmarks.push({ label: t('bookmarkNone'), disabled: true });
  }

  return [
    { label: t('screenshot'), icon: 'photo_camera', onClick: () => void state().screenshot() },
    openDialogEntry('videoAdjust', 'tune', 'adjust'),
    openDialogEntry('audioFx', 'graphic_eq', 'audio'),
    loopEntry(s, false),
    { label: t('bookmarks'), icon: 'bookmark', children: bookmarks },
    {
      ...openDialogEntry('sleepTimer', 'bedtime', 'sleep'),
      checked: s.sleepAt !== null || s.sleepEndOfVideo,
    },
    alwaysOnTopEntry(s),
    DIVIDER,
    openDialogEntry('fileInfo', 'info', 'info'),
    openDialogEntry('shortcuts', 'keyboard', 'shortcuts'),
  ];
}

/** The control bar's speed menu: the rates, the current one checked. */
export function speedMenuItems(): MenuItem[] {
  return rateEntries(state());
}

/**
 * The menu of the playlist entry at queue position `position`. Play next puts
 * the entry right after the current video, whichever side of it the entry was.
 */
export function queueItemMenuItems(position: number): MenuItem[] {
  const { queue, index } = state();
  const file = queue[position];
  if (!file) return [];
  const other = position !== index;
  const items: MenuItem[] = [];
  if (other) {
    items.push(
      { label: t('play'), icon: 'play_arrow', onClick: () => state().playIndex(position) },
      {
        label: t('playNext'),
        icon: 'playlist_play',
        // Taken out before it is put back: from in front of the current video
        // the current one moves up a place, so its own position is "next".
        onClick: () => {
          const current = state().index;
          state().moveInQueue(position, position < current ? current : current + 1);
        },
      },
    );
  }
  items.push(...fileEntries(file.path));
  if (other) {
    items.push(DIVIDER, {
      label: t('removeFromQueue'),
      icon: 'remove_circle_outline',
      danger: true,
      onClick: () => state().removeFromQueue(position),
    });
  }
  return items;
}

/** The menu of a home or library card: play, the file's actions, then what the caller adds. */
export function fileMenuItems(
  file: { path: string },
  onPlay: () => void,
  extra: readonly MenuItem[] = [],
): MenuItem[] {
  return [
    { label: t('play'), icon: 'play_arrow', onClick: onPlay },
    ...fileEntries(file.path),
    ...extra,
  ];
}
