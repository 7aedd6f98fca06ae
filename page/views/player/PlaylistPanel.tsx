import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { Button, IconButton, SearchField, ViewToggle, cx } from '../controls';
import { focusIfThere, focusWithin, isMenuKey, listMove, reorderTarget } from '../focus';
import { openMenuAtElement, openMenuAtPointer, queueItemMenuItems } from '../menus';
import { QueueRow, QueueTile } from './QueueItem';
import { filterQueue } from './queueText';
import { useQueueDrag } from './useQueueDrag';

/** Asked at each scroll, so a change of the system setting counts at once. */
function reducedMotion(): boolean {
  return (
    typeof window.matchMedia === 'function' &&
    window.matchMedia('(prefers-reduced-motion: reduce)').matches
  );
}

/** Scrolls `list` so that its current item sits in the middle. */
function centreCurrent(list: HTMLElement | null, glide: boolean) {
  const smooth = glide && !reducedMotion();
  const item = list?.querySelector<HTMLElement>('[aria-current="true"]');
  if (!list || !item) return;
  const top = item.offsetTop - (list.clientHeight - item.offsetHeight) / 2;
  const target = Math.max(0, top);
  if (typeof list.scrollTo === 'function') {
    list.scrollTo({ top: target, behavior: smooth ? 'smooth' : 'auto' });
  } else {
    list.scrollTop = target;
  }
}

/**
 * Keys that follow an entry when the queue is reordered, so moving one row
 * does not replay the entrance of every row after it. A path queued twice
 * gets a count.
 */
function itemKeys(queue: readonly { path: string }[]): string[] {
  const seen = new Map<string, number>();
  return queue.map(({ path }) => {
    const n = seen.get(path) ?? 0;
    seen.set(path, n + 1);
    return `${n}:${path}`;
  });
}

/** The queue beside the video: search, list or grid, and reordering by drag. */
export function PlaylistPanel() {
  const t = useT();
  const queue = useStore((s) => s.queue);
  const index = useStore((s) => s.index);
  const playing = useStore((s) => s.playing);
  const view = useStore((s) => s.settings.queueView);
  const a = useStore.getState;

  const [query, setQuery] = useState('');
  const visible = useMemo(() => filterQueue(queue, query), [queue, query]);
  const keys = useMemo(() => itemKeys(queue), [queue]);
  const canDrag = view === 'list' && query.trim() === '';
  const drag = useQueueDrag(canDrag, (from, to) => a().moveInQueue(from, to));
  const list = useRef<HTMLDivElement>(null);

  // The first placement is instant (the panel is sliding in); later ones glide.
  const placed = useRef(false);
  useLayoutEffect(() => {
    centreCurrent(list.current, placed.current);
    placed.current = true;
  }, [index, view]);

  // One Tab stop for the whole list: the entry last focused, else the current one.
  const [focusAt, setFocusAt] = useState<number | null>(null);
  const shownAt = (i: number | null) => i !== null && visible.some((v) => v.index === i);
  const stop = shownAt(focusAt) ? focusAt : shownAt(index) ? index : (visible[0]?.index ?? null);
  // A moved entry's row may be taken out and put back by the reorder, which drops its focus.
  const refocus = useRef<number | null>(null);
  useLayoutEffect(() => {
    const at = refocus.current;
    refocus.current = null;
    if (at !== null) focusIfThere(list.current?.querySelector(`[data-queue-index="${at}"]`));
  }, [queue]);

  const onListKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const row = e.target instanceof HTMLElement ? e.target : null;
    if (!row || row.getAttribute('role') !== 'option') return;
    const i = Number(row.dataset.queueIndex);
    const take = () => {
      e.preventDefault();
      e.stopPropagation();
    };
    if (isMenuKey(e)) {
      take();
      openMenuAtElement(row, queueItemMenuItems(i));
      return;
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey) {
      const to = reorderTarget(e.key, { index: i, length: queue.length, canReorder: canDrag });
      if (to === null) return;
      take();
      refocus.current = to;
      setFocusAt(to);
      a().moveInQueue(i, to);
      return;
    }
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    if (e.key === 'Enter') {
      take();
      if (i !== index) a().playIndex(i);
      return;
    }
    if (e.key === 'Delete' && i !== index) {
      take();
      const order = visible.findIndex((v) => v.index === i);
      const after = visible[order + 1] ?? visible[order - 1];
      // Positions after the removed entry move up by one.
      if (after) refocus.current = after.index > i ? after.index - 1 : after.index;
      a().removeFromQueue(i);
      return;
    }
    const order = visible.findIndex((v) => v.index === i);
    const to = listMove(e.key, order, visible.length, view === 'grid' ? 2 : 1);
    if (to === null) return;
    take();
    focusIfThere(list.current?.querySelector(`[data-queue-index="${visible[to].index}"]`));
  };

  // Closing the panel (its button, Q, Escape) with focus inside leaves focus on the
  // video rather than nowhere, so the keys go on working from there.
  const panel = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const el = panel.current;
    return () => {
      if (focusWithin(el)) focusIfThere(document.querySelector('[data-testid="video-surface"]'));
    };
  }, []);

  const Item = view === 'grid' ? QueueTile : QueueRow;

  return (
    <aside
      ref={panel}
      data-testid="playlist-panel"
      aria-label={t('queue')}
      className="flex h-full w-[380px] shrink-0 animate-slide-left flex-col bg-surface-container text-on-surface"
    >
      <header className="flex h-14 shrink-0 items-center gap-2 pl-5 pr-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-title-md leading-5">{t('queue')}</h2>
          <p className="text-body-sm tabular-nums text-on-surface-variant">
            {t('nVideos', { n: queue.length })}
          </p>
        </div>
        <Button variant="text" disabled={queue.length < 2} onClick={() => a().clearQueue()}>
          {t('clearQueue')}
        </Button>
        <IconButton icon="close" title={t('close')} onClick={() => a().set({ showQueue: false })} />
      </header>

      <div className="flex shrink-0 items-center gap-2 px-4 pb-3 pt-1">
        <SearchField
          value={query}
          onChange={setQuery}
          label={t('searchQueue')}
          className="min-w-0 flex-1"
        />
        <ViewToggle value={view} onChange={(queueView) => a().updateSettings({ queueView })} />
      </div>

      <div
        ref={list}
        role={visible.length > 0 ? 'listbox' : undefined}
        aria-label={visible.length > 0 ? t('queue') : undefined}
        onKeyDown={onListKey}
        className={cx(
          'relative min-h-0 flex-1 overflow-y-auto px-2 pb-3',
          view === 'grid' && visible.length > 0 && 'grid auto-rows-min grid-cols-2 gap-1',
          drag.from !== null && 'cursor-grabbing',
        )}
      >
        {visible.length === 0 ? (
          <p className="px-4 py-10 text-center text-body-md text-on-surface-variant">
            {t('noMatches')}
          </p>
        ) : (
          visible.map(({ file, index: i }, order) => (
            <Item
              key={keys[i]}
              file={file}
              index={i}
              order={order}
              current={i === index}
              playing={playing}
              onClick={() => {
                if (drag.consumeClick()) return;
                if (i !== index) a().playIndex(i);
              }}
              onContextMenu={(e) => openMenuAtPointer(e, queueItemMenuItems(i))}
              onRemove={() => a().removeFromQueue(i)}
              draggable={canDrag}
              dropTarget={drag.from !== null && drag.over === i && drag.over !== drag.from}
              dragged={drag.from === i}
              onPointerDown={canDrag ? (e) => drag.onPointerDown(e, i) : undefined}
              tabStop={i === stop}
              onFocus={() => setFocusAt(i)}
            />
          ))
        )}
      </div>
    </aside>
  );
}
