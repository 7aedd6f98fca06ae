import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { MouseEvent as ReactMouseEvent } from 'react';
import type { Menu, MenuEntry, MenuItem } from '../../core/store';
import { Icon, cx } from '../controls';
import { placeMenu, placeSubmenu, type Point } from './placement';

export interface MenuViewProps {
  menu: Menu;
  onClose: () => void;
}

const viewSize = () => ({ width: window.innerWidth, height: window.innerHeight });
const sizeOf = (el: HTMLElement) => ({ width: el.offsetWidth, height: el.offsetHeight });

// Right-clicks on the panels do nothing, and must not reach the area beneath,
// which would open its own menu over this one.
const swallowContextMenu = (e: ReactMouseEvent) => {
  e.preventDefault();
  e.stopPropagation();
};
// Pressing an entry must neither take focus from where the user was nor start a selection.
const keepFocus = (e: ReactMouseEvent) => e.preventDefault();

const PANEL = cx(
  'fixed w-max overflow-y-auto overscroll-contain rounded-m3-sm border border-outline-variant/50',
  'max-h-[calc(100vh-16px)] bg-surface-container py-2 text-on-surface shadow-2xl',
  'origin-top-left animate-scale-in',
);

interface EntryProps {
  entry: MenuEntry;
  open?: boolean;
  onEnter?: () => void;
  onChoose: () => void;
  entryRef?: (el: HTMLButtonElement | null) => void;
}

function Entry({ entry, open = false, onEnter, onChoose, entryRef }: EntryProps) {
  const disabled = entry.disabled === true;
  const hasChildren = entry.children !== undefined;
  const checkable = typeof entry.checked === 'boolean';
  return (
    <button
      ref={entryRef}
      type="button"
      tabIndex={-1}
      role={checkable ? 'menuitemcheckbox' : 'menuitem'}
      aria-checked={checkable ? entry.checked : undefined}
      aria-disabled={disabled || undefined}
      aria-haspopup={hasChildren ? 'menu' : undefined}
      aria-expanded={hasChildren ? open : undefined}
      onMouseEnter={onEnter}
      onClick={() => {
        if (!disabled) onChoose();
      }}
      className={cx(
        'flex h-10 w-full items-center gap-3 pl-3 pr-4 text-left outline-none',
        entry.danger ? 'text-error' : 'text-on-surface',
        disabled ? 'cursor-default opacity-40' : 'hover:bg-on-surface/[.08]',
        open && 'bg-on-surface/[.08]',
      )}
    >
      <span className="flex h-6 w-6 shrink-0 items-center justify-center">
        {entry.checked ? (
          <Icon name="check" size={20} className="text-primary" />
        ) : (
          entry.icon && (
            <Icon
              name={entry.icon}
              size={20}
              className={entry.danger ? 'text-error' : 'text-on-surface-variant'}
            />
          )
        )}
      </span>
      <span className="min-w-0 flex-1 truncate text-body-md">{entry.label}</span>
      {entry.shortcut && (
        <span className="shrink-0 pl-2 text-label-md text-on-surface-variant">
          {entry.shortcut}
        </span>
      )}
      {hasChildren && (
        <Icon name="chevron_right" size={18} className="-mr-1 text-on-surface-variant" />
      )}
    </button>
  );
}

const Divider = () => <div role="separator" className="my-2 h-px bg-outline-variant" />;

/**
 * One open menu: the main panel at the menu point, kept 8 px inside the
 * window, and at most one submenu beside it. Mounted afresh for every menu.
 */
export function MenuView({ menu, onClose }: MenuViewProps) {
  const mainRef = useRef<HTMLDivElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  const entries = useRef(new Map<number, HTMLButtonElement>());
  const [pos, setPos] = useState<Point>({ x: menu.x, y: menu.y });
  const [openAt, setOpenAt] = useState<number | null>(null);
  const [subPos, setSubPos] = useState<(Point & { at: number }) | null>(null);
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  // Before the first paint: the size is only known once the panel is laid out.
  useLayoutEffect(() => {
    const main = mainRef.current;
    if (main) setPos(placeMenu({ x: menu.x, y: menu.y }, sizeOf(main), viewSize()));
  }, [menu]);

  useLayoutEffect(() => {
    const main = mainRef.current;
    const sub = subRef.current;
    const entry = openAt === null ? undefined : entries.current.get(openAt);
    if (openAt === null || !main || !sub || !entry) return;
    // Worked out from layout offsets rather than on-screen boxes: the panel may
    // still be scaling in, which would shrink every measured box.
    const mainBox = { left: pos.x, top: pos.y, ...sizeOf(main) };
    const entryBox = {
      left: pos.x + main.clientLeft + entry.offsetLeft,
      top: pos.y + main.clientTop + entry.offsetTop - main.scrollTop,
      ...sizeOf(entry),
    };
    setSubPos({ at: openAt, ...placeSubmenu(entryBox, mainBox, sizeOf(sub), viewSize()) });
  }, [openAt, pos]);

  useEffect(() => {
    const shut = () => close.current();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // Taken here, before anything else sees it: this Escape closes the menu
      // only, not a dialog beneath it, fullscreen or the playlist.
      e.preventDefault();
      e.stopImmediatePropagation();
      shut();
    };
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (mainRef.current?.contains(target) || subRef.current?.contains(target))) return;
      shut();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onPress, true);
    window.addEventListener('blur', shut);
    window.addEventListener('resize', shut);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('blur', shut);
      window.removeEventListener('resize', shut);
    };
  }, []);

  const choose = (entry: MenuEntry) => {
    // Closed first, so an entry that opens a dialog or another menu keeps it.
    close.current();
    entry.onClick?.();
  };

  const openEntry = openAt === null ? undefined : menu.items[openAt];
  const children = openEntry && !openEntry.divider ? openEntry.children : undefined;

  const renderItems = (items: MenuItem[], main: boolean) =>
    items.map((item, i) => {
      if (item.divider) return <Divider key={i} />;
      if (!main) return <Entry key={i} entry={item} onChoose={() => choose(item)} />;
      const opens = item.children !== undefined && item.disabled !== true;
      return (
        <Entry
          key={i}
          entry={item}
          open={openAt === i}
          entryRef={(el) => {
            if (el) entries.current.set(i, el);
            else entries.current.delete(i);
          }}
          onEnter={() => setOpenAt(opens ? i : null)}
          onChoose={() => (opens ? setOpenAt(i) : choose(item))}
        />
      );
    });

  return (
    <>
      <div
        ref={mainRef}
        role="menu"
        data-menu-panel="main"
        className={cx(PANEL, 'z-[60] min-w-[230px] max-w-[320px]')}
        style={{ left: pos.x, top: pos.y }}
        onContextMenu={swallowContextMenu}
        onMouseDown={keepFocus}
      >
        {renderItems(menu.items, true)}
      </div>
      {children && openAt !== null && (
        <div
          ref={subRef}
          key={openAt}
          role="menu"
          data-menu-panel="sub"
          className={cx(PANEL, 'z-[61] min-w-[210px] max-w-[300px]')}
          style={{
            left: subPos?.at === openAt ? subPos.x : pos.x,
            top: subPos?.at === openAt ? subPos.y : pos.y,
            visibility: subPos?.at === openAt ? undefined : 'hidden',
          }}
          onContextMenu={swallowContextMenu}
          onMouseDown={keepFocus}
        >
          {renderItems(children, false)}
        </div>
      )}
    </>
  );
}
