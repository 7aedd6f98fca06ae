import { useEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { visibleLibrary } from '../../core/library';
import { useT, type MessageKey } from '../../core/i18n';
import { useStore, type MenuItem, type Settings } from '../../core/store';
import { sizeText } from '../../core/text';
import { Button, Icon, SearchField, ViewToggle, cx } from '../controls';
import { focusIfThere, isMenuKey, listMove } from '../focus';
import { fileMenuItems, openMenuAtElement, openMenuFromButton, useMenuExpanded } from '../menus';
import { LibraryCard, LibraryRow } from './LibraryItem';
import { CARD_GRID } from './entrance';

type Sort = Settings['librarySort'];
const SORTS: readonly { value: Sort; label: MessageKey }[] = [
  { value: 'date', label: 'sortDate' },
  { value: 'name', label: 'sortName' },
  { value: 'size', label: 'sortSize' },
];

// A library of thousands of videos would take seconds to lay out at once; the
// list is built in steps as the end comes near, so the first cards paint at once.
const FIRST_ITEMS = 120;
const MORE_ITEMS = 240;

function useGrowingCount(total: number, resetKey: unknown) {
  const [count, setCount] = useState(FIRST_ITEMS);
  const sentinel = useRef<HTMLDivElement>(null);
  useEffect(() => setCount(FIRST_ITEMS), [resetKey]);
  useEffect(() => {
    const el = sentinel.current;
    if (!el || count >= total || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setCount((c) => c + MORE_ITEMS);
      },
      { rootMargin: '800px' },
    );
    io.observe(el);
    return () => io.disconnect();
  }, [count, total]);
  const shown = typeof IntersectionObserver === 'undefined' ? total : Math.min(count, total);
  return { shown, sentinel };
}

function EmptyLibrary({ syncing }: { syncing: boolean }) {
  const t = useT();
  return (
    <div
      data-testid="library-empty"
      className="flex flex-col items-center justify-center gap-4 px-8 py-16 text-center"
    >
      <div className="flex h-24 w-24 items-center justify-center rounded-full bg-primary-container text-on-primary-container">
        <Icon
          name={syncing ? 'sync' : 'video_library'}
          size={44}
          className={cx(syncing && 'animate-spin')}
        />
      </div>
      <h2 className="text-title-lg text-on-surface">
        {syncing ? t('scanning') : t('libraryEmpty')}
      </h2>
      <p className="max-w-md text-body-md text-on-surface-variant">{t('libraryEmptyDesc')}</p>
    </div>
  );
}

/** Every known video, searchable and sorted, as cards or rows. */
export function LibraryTab() {
  const t = useT();
  const library = useStore((s) => s.library);
  const syncing = useStore((s) => s.syncing);
  const sort = useStore((s) => s.settings.librarySort);
  const view = useStore((s) => s.settings.libraryView);
  const [query, setQuery] = useState('');
  const a = useStore.getState;

  const visible = useMemo(() => visibleLibrary(library, query, sort), [library, query, sort]);
  const total = useMemo(() => library.reduce((sum, f) => sum + (f.size || 0), 0), [library]);
  const { shown, sentinel } = useGrowingCount(visible.length, `${query}|${sort}|${view}`);
  const sortLabel = SORTS.find((s) => s.value === sort)?.label ?? 'sortDate';

  const sortMenu = (): MenuItem[] =>
    SORTS.map((s) => ({
      label: t(s.label),
      checked: s.value === sort,
      onClick: () => a().updateSettings({ librarySort: s.value }),
    }));

  const play = (i: number) => a().playFiles(visible, i);
  const Item = view === 'list' ? LibraryRow : LibraryCard;
  const sortOpen = useMenuExpanded('librarySort');

  // One Tab stop for all the items: the one last focused, else the first.
  const [focusPath, setFocusPath] = useState<string | null>(null);
  const items = useRef<HTMLDivElement>(null);
  const shownItems = visible.slice(0, shown);
  const stop = shownItems.some((f) => f.path === focusPath) ? focusPath : shownItems[0]?.path;

  const onItemsKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const el = e.target instanceof HTMLElement ? e.target : null;
    const list = items.current;
    if (!el || !list || el.getAttribute('role') !== 'option') return;
    const options = [...list.querySelectorAll<HTMLElement>('[role="option"]')];
    const i = options.indexOf(el);
    if (i < 0) return;
    const take = () => {
      e.preventDefault();
      e.stopPropagation();
    };
    if (isMenuKey(e)) {
      take();
      openMenuAtElement(
        el,
        fileMenuItems(shownItems[i], () => play(i)),
      );
      return;
    }
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    if (e.key === 'Enter') {
      take();
      play(i);
      return;
    }
    // Cards flow in as many columns as fit: those sharing the first card's row.
    const top = options[0].offsetTop;
    const columns = view === 'list' ? 1 : options.filter((o) => o.offsetTop === top).length;
    const to = listMove(e.key, i, options.length, columns);
    if (to === null) return;
    take();
    focusIfThere(options[to]);
  };

  let body;
  if (library.length === 0) body = <EmptyLibrary syncing={syncing} />;
  else if (visible.length === 0)
    body = (
      <p
        data-testid="library-no-results"
        className="px-8 py-16 text-center text-body-md text-on-surface-variant"
      >
        {t('noResults')}
      </p>
    );
  else
    body = (
      <div
        key={view}
        ref={items}
        role="listbox"
        aria-label={t('library')}
        data-testid="library-items"
        className={view === 'list' ? 'flex flex-col gap-0.5 px-6' : CARD_GRID}
        onKeyDown={onItemsKey}
      >
        {shownItems.map((file, i) => (
          <Item
            key={file.path}
            file={file}
            order={i}
            onPlay={() => play(i)}
            tabStop={file.path === stop}
            onFocus={() => setFocusPath(file.path)}
          />
        ))}
      </div>
    );

  return (
    <div data-testid="library-tab">
      <div className="flex flex-wrap items-center gap-3 px-8 pb-4 pt-2">
        <div className="mr-auto min-w-0">
          <h2 className="text-title-lg text-on-surface">{t('library')}</h2>
          <p
            data-testid="library-summary"
            className="text-body-sm tabular-nums text-on-surface-variant"
          >
            {t('nVideos', { n: library.length })} · {sizeText(total)}
          </p>
        </div>
        <SearchField
          value={query}
          onChange={setQuery}
          label={t('searchLibrary')}
          className="w-64"
        />
        <Button
          variant="tonal"
          icon="swap_vert"
          className="w-[150px]"
          menu={{ name: 'librarySort', expanded: sortOpen }}
          onClick={(e) => openMenuFromButton(e, sortMenu(), { right: true })}
        >
          {t(sortLabel)}
        </Button>
        <ViewToggle value={view} onChange={(libraryView) => a().updateSettings({ libraryView })} />
        <Button
          variant="tonal"
          icon="create_new_folder"
          className="w-[150px]"
          onClick={() => void a().addLibraryFolder()}
        >
          {t('addFolder')}
        </Button>
        <Button
          icon="refresh"
          className="w-[150px]"
          disabled={syncing}
          onClick={() => void a().syncLibrary(false, true)}
        >
          {syncing ? t('scanning') : t('refresh')}
        </Button>
      </div>
      {body}
      {shown < visible.length && <div ref={sentinel} className="h-px" />}
    </div>
  );
}
