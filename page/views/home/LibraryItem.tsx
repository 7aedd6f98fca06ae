import type { MouseEvent } from 'react';
import { useLang, useT } from '../../core/i18n';
import { displayName, pathKey } from '../../core/paths';
import { useStore, type VideoFile } from '../../core/store';
import { sizeText } from '../../core/text';
import { Icon, VideoThumb } from '../controls';
import { fileMenuItems, openMenuAtPointer, openMenuFromButton } from '../menus';
import { MoreButton } from './MoreButton';
import { entrance } from './entrance';

export interface LibraryItemProps {
  file: VideoFile;
  order: number;
  onPlay: () => void;
  /** The list's one stop in the Tab order. */
  tabStop: boolean;
  onFocus: () => void;
}

function useLibraryItem({ file, onPlay, tabStop, onFocus }: LibraryItemProps) {
  const saved = useStore((s) => s.progress[pathKey(file.path)]);
  const pct = saved && saved.dur > 0 ? Math.min(100, (saved.pos / saved.dur) * 100) : 0;
  const menu = () => fileMenuItems(file, onPlay);
  return {
    pct,
    fallbackDur: saved?.dur ?? 0,
    item: {
      role: 'option',
      'aria-selected': false,
      'data-path': file.path,
      tabIndex: tabStop ? 0 : -1,
      onFocus,
      onClick: onPlay,
      onContextMenu: (e: MouseEvent) => openMenuAtPointer(e, menu()),
    },
    openMore: (e: MouseEvent<HTMLElement>) => openMenuFromButton(e, menu(), { right: true }),
  };
}

export function LibraryCard(p: LibraryItemProps) {
  const { pct, fallbackDur, item, openMore } = useLibraryItem(p);
  const { file } = p;
  return (
    <div
      {...item}
      data-testid="library-card"
      className="focus-ring group relative animate-card-in cursor-pointer rounded-m3-md p-2 outline-none transition-colors duration-200 hover:bg-on-surface/[.06]"
      style={entrance(p.order)}
    >
      <VideoThumb path={file.path} size={file.size} fallbackDur={fallbackDur} pct={pct} />
      <MoreButton
        className="absolute right-3 top-3 bg-black/55 text-white hover:bg-black/70"
        onClick={openMore}
      />
      <div title={file.name} className="truncate px-1 pt-2 text-title-sm text-on-surface">
        {file.name}
      </div>
      <div className="truncate px-1 text-body-sm tabular-nums text-on-surface-variant">
        {displayName(file.folder ?? '')} · {sizeText(file.size)}
      </div>
    </div>
  );
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();
/** A file time (whole seconds) in the language's short date form; nothing for an unknown one. */
function shortDate(seconds: number, lang: string): string {
  let f = dateFormats.get(lang);
  if (!f) {
    f = new Intl.DateTimeFormat(lang, { dateStyle: 'short' });
    dateFormats.set(lang, f);
  }
  return Number.isFinite(seconds) && seconds > 0 ? f.format(seconds * 1000) : '';
}

export function LibraryRow(p: LibraryItemProps) {
  const t = useT();
  const lang = useLang();
  const { pct, fallbackDur, item, openMore } = useLibraryItem(p);
  const { file } = p;
  return (
    <div
      {...item}
      data-testid="library-row"
      className="focus-ring group flex animate-card-in cursor-pointer items-center gap-4 rounded-m3-sm p-2 outline-none transition-colors duration-200 hover:bg-on-surface/[.06] focus-visible:-outline-offset-2"
      style={entrance(p.order)}
    >
      <VideoThumb
        path={file.path}
        size={file.size}
        fallbackDur={fallbackDur}
        pct={pct}
        compact
        className="w-36"
      />
      <div className="min-w-0 flex-1">
        <div title={file.name} className="truncate text-title-sm text-on-surface">
          {file.name}
        </div>
        <div className="truncate text-body-sm text-on-surface-variant">
          {displayName(file.folder ?? '')}
        </div>
      </div>
      <span className="hidden w-20 shrink-0 text-right text-body-sm tabular-nums text-on-surface-variant md:block">
        {sizeText(file.size)}
      </span>
      <span className="hidden w-24 shrink-0 text-right text-body-sm tabular-nums text-on-surface-variant lg:block">
        {shortDate(file.modified, lang)}
      </span>
      {/* The pointer's shortcut for Enter on the row, which holds nothing focusable. */}
      <span
        aria-hidden="true"
        title={t('play')}
        onClick={(e) => {
          e.stopPropagation();
          p.onPlay();
        }}
        className="flex h-8 w-8 shrink-0 cursor-pointer items-center justify-center rounded-full bg-secondary-container text-on-secondary-container opacity-0 transition-opacity duration-200 group-hover:opacity-100 group-focus-visible:opacity-100"
      >
        <Icon name="play_arrow" fill size={18} />
      </span>
      <MoreButton
        onHover={false}
        className="text-on-surface-variant hover:bg-on-surface/[.08]"
        onClick={openMore}
      />
    </div>
  );
}
