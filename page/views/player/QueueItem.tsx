import type { CSSProperties, MouseEvent, PointerEvent } from 'react';
import { useT } from '../../core/i18n';
import { pathKey } from '../../core/paths';
import { useStore } from '../../core/store';
import type { VideoFile } from '../../core/store';
import { Icon, VideoThumb, cx } from '../controls';
import { sizeText } from '../../core/text';

export interface QueueItemProps {
  file: VideoFile;
  index: number;
  current: boolean;
  playing: boolean;
  /** Order among the visible items, for the staggered entrance. */
  order: number;
  onClick: () => void;
  onContextMenu: (e: MouseEvent<HTMLElement>) => void;
  onRemove: () => void;
  /** List rows only. */
  draggable?: boolean;
  dropTarget?: boolean;
  dragged?: boolean;
  onPointerDown?: (e: PointerEvent<HTMLElement>) => void;
  /** The list's one stop in the Tab order. */
  tabStop: boolean;
  onFocus: () => void;
}

/** Rows enter 20 ms apart, tiles 25 ms, the stagger stopping at the twelfth. */
const STAGGER_LIMIT = 12;
const entrance = (order: number, stepMs: number): CSSProperties => ({
  animationDelay: `${Math.min(order, STAGGER_LIMIT) * stepMs}ms`,
});

/** What a row and a tile share: the list item's wiring and the watched thumbnail. */
function useQueueItem(p: QueueItemProps) {
  const entry = useStore((s) => s.progress[pathKey(p.file.path)]);
  const pct = entry && entry.dur > 0 ? Math.min(100, (entry.pos / entry.dur) * 100) : 0;
  return {
    pct,
    item: {
      role: 'option',
      'data-queue-index': p.index,
      'aria-selected': p.current,
      'aria-current': p.current || undefined,
      tabIndex: p.tabStop ? 0 : -1,
      onClick: p.onClick,
      onContextMenu: p.onContextMenu,
      onFocus: p.onFocus,
    },
    thumb: {
      path: p.file.path,
      size: p.file.size,
      fallbackDur: entry?.dur ?? 0,
      pct,
      compact: true,
      playing: p.current && p.playing,
    },
  };
}

// Not a button: an option may hold nothing focusable. Keys reach the same
// action through Delete on the row and the row's menu.
function RemoveButton({ onRemove, className }: { onRemove: () => void; className?: string }) {
  const t = useT();
  return (
    <span
      aria-hidden="true"
      title={t('removeFromQueue')}
      data-queue-remove=""
      onClick={(e) => {
        e.stopPropagation();
        onRemove();
      }}
      className={cx(
        'flex h-7 w-7 shrink-0 cursor-pointer items-center justify-center rounded-full text-on-surface-variant opacity-0 transition-opacity',
        'hover:bg-on-surface/[.08] group-hover:opacity-100 group-focus-visible:opacity-100',
        className,
      )}
    >
      <Icon name="close" size={16} />
    </span>
  );
}

export function QueueRow(p: QueueItemProps) {
  const { pct, item, thumb } = useQueueItem(p);
  return (
    <div
      {...item}
      onPointerDown={p.onPointerDown}
      style={entrance(p.order, 20)}
      className={cx(
        'focus-ring group relative flex animate-rise items-center gap-3 rounded-m3-sm p-2 outline-none transition-colors focus-visible:-outline-offset-2',
        p.current
          ? 'bg-secondary-container text-on-secondary-container'
          : 'cursor-pointer hover:bg-on-surface/[.08]',
        p.draggable && !p.current && 'active:cursor-grabbing',
        p.dropTarget && 'ring-2 ring-inset ring-primary',
        p.dragged && 'opacity-50',
      )}
    >
      <VideoThumb {...thumb} className="w-[104px]" />
      <div className="min-w-0 flex-1">
        <div className={cx('line-clamp-2 break-words text-body-md', p.current && 'font-medium')}>
          {p.file.name}
        </div>
        <div className="mt-0.5 text-body-sm tabular-nums text-on-surface-variant">
          {p.index + 1} · {sizeText(p.file.size)}
          {pct > 0 && <span className="ml-1.5 text-primary">{Math.round(pct)}%</span>}
        </div>
      </div>
      {!p.current && <RemoveButton onRemove={p.onRemove} />}
    </div>
  );
}

export function QueueTile(p: QueueItemProps) {
  const { thumb, item } = useQueueItem(p);
  return (
    <div
      {...item}
      style={entrance(p.order, 25)}
      className={cx(
        'focus-ring group relative flex animate-rise flex-col gap-1.5 rounded-m3-sm p-1.5 outline-none transition-colors focus-visible:-outline-offset-2',
        p.current ? 'ring-2 ring-primary' : 'cursor-pointer hover:bg-on-surface/[.08]',
      )}
    >
      <VideoThumb {...thumb} />
      <div
        className={cx('line-clamp-2 break-words px-0.5 text-body-sm', p.current && 'font-medium')}
      >
        {p.file.name}
      </div>
      <div className="px-0.5 text-body-sm tabular-nums text-on-surface-variant">
        {p.index + 1} · {sizeText(p.file.size)}
      </div>
      {!p.current && (
        <RemoveButton
          onRemove={p.onRemove}
          className="absolute right-2.5 top-2.5 bg-black/55 !text-white hover:!bg-black/70"
        />
      )}
    </div>
  );
}
