import type { MouseEvent } from 'react';
import { useEffect, useState } from 'react';
import { relativeTime } from '../../core/library';
import { useLang, useT } from '../../core/i18n';
import { pathKey } from '../../core/paths';
import { useStore, type MenuItem, type RecentEntry } from '../../core/store';
import { clockText } from '../../core/text';
import { VideoThumb } from '../controls';
import { fileMenuItems, openMenuAtPointer, openMenuFromButton } from '../menus';
import { MoreButton } from './MoreButton';
import { entrance } from './entrance';

/** The current time, refreshed each minute so "5 minutes ago" keeps up. */
function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(id);
  }, []);
  return now;
}

/** The file menu with a way out of the history at its end. */
function recentMenu(path: string, removeLabel: string): MenuItem[] {
  const s = () => useStore.getState();
  return fileMenuItems({ path }, () => void s().openPaths([path]), [
    { divider: true },
    { label: removeLabel, icon: 'delete', danger: true, onClick: () => s().removeRecent(path) },
  ]);
}

export function RecentCard({ entry, order }: { entry: RecentEntry; order: number }) {
  const t = useT();
  const lang = useLang();
  const now = useNow();
  const saved = useStore((s) => s.progress[pathKey(entry.path)]);
  const pos = saved?.pos ?? 0;
  const dur = saved?.dur || entry.dur;
  const pct = dur > 0 && pos > 0 ? Math.min(100, (pos / dur) * 100) : 0;

  const menu = () => recentMenu(entry.path, t('removeFromHistory'));

  return (
    <div
      role="listitem"
      data-testid="recent-card"
      data-path={entry.path}
      onClick={() => void useStore.getState().openPaths([entry.path])}
      onContextMenu={(e) => openMenuAtPointer(e, menu())}
      className="group relative animate-card-in cursor-pointer rounded-m3-md p-2 transition-colors duration-200 hover:bg-on-surface/[.06]"
      style={entrance(order)}
    >
      <VideoThumb path={entry.path} size={entry.size} fallbackDur={entry.dur} pct={pct} />
      <MoreButton
        menuName={`recent:${entry.path}`}
        className="absolute right-3 top-3 bg-black/55 text-white hover:bg-black/70"
        onClick={(e: MouseEvent<HTMLElement>) => openMenuFromButton(e, menu(), { right: true })}
      />
      <div title={entry.name} className="truncate px-1 pt-2 text-title-sm text-on-surface">
        {entry.name}
      </div>
      <div className="truncate px-1 text-body-sm tabular-nums text-on-surface-variant">
        {pos > 0 && `${clockText(pos)} · `}
        {relativeTime(entry.at, now, lang, t('justNow'))}
      </div>
    </div>
  );
}
