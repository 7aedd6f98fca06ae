import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { CSSProperties, MouseEvent as ReactMouseEvent, ReactNode, RefObject } from 'react';
import type { Menu, MenuEntry, MenuItem } from '../../core/store';
import { Icon, cx } from '../controls';
import { focusIfThere, focusWithin, menuKeyAction, stepIndex, type Step } from '../focus';
import { originOf } from './origin';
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
      role={checkable ? (entry.radio ? 'menuitemradio' : 'menuitemcheckbox') : 'menuitem'}
      aria-checked={checkable ? entry.checked : undefined}
      aria-disabled={disabled || undefined}
      title={entry.hint}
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
        !disabled && 'focus-visible:bg-on-surface/[.12]',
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

/** Entries a key can land on: not dividers, not disabled. */
const usable = (items: MenuItem[]) => items.map((i) => !i.divider && i.disabled !== true);

/** Focuses the entry a step lands on among `els`; from the panel itself when none has focus. */
function stepFocus(items: MenuItem[], els: (HTMLElement | null)[], step: Step) {
  const at = els.findIndex((el) => el !== null && el === document.activeElement);
  const to = stepIndex(usable(items), at, step);
  if (to >= 0) focusIfThere(els[to]);
}

interface SubPanelProps {
  panelRef: RefObject<HTMLDivElement>;
  /** Where focus goes if the submenu closes while holding it. */
  parent: () => HTMLElement | null;
  children: ReactNode;
  style: CSSProperties;
}

/** The submenu's panel; one that closes with focus inside hands it to its parent entry. */
function SubPanel({ panelRef, parent, children, style }: SubPanelProps) {
  const back = useRef(parent);
  back.current = parent;
  useLayoutEffect(() => {
    const panel = panelRef.current;
    return () => {
      if (focusWithin(panel)) focusIfThere(back.current());
    };
  }, [panelRef]);
  return (
    <div
      ref={panelRef}
      role="menu"
      tabIndex={-1}
      data-menu-panel="sub"
      className={cx(PANEL, 'z-[61] min-w-[210px] max-w-[300px] outline-none')}
      style={style}
      onContextMenu={swallowContextMenu}
      onMouseDown={keepFocus}
    >
      {children}
    </div>
  );
}

/**
 * One open menu: the main panel at the menu point, kept 8 px inside the
 * window, and at most one submenu beside it. Mounted afresh for every menu.
 */
export function MenuView({ menu, onClose }: MenuViewProps) {
  const mainRef = useRef<HTMLDivElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  const entries = useRef<(HTMLButtonElement | null)[]>([]);
  const subEntries = useRef<(HTMLButtonElement | null)[]>([]);
  const [pos, setPos] = useState<Point>({ x: menu.x, y: menu.y });
  const [openAt, setOpenAt] = useState<number | null>(null);
  const [subPos, setSubPos] = useState<(Point & { at: number }) | null>(null);
  // Set when keys opened the submenu: its first entry takes focus once it is there.
  const focusSub = useRef(false);
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });
  const origin = originOf(menu.items);

  // Before the first paint: the size is only known once the panel is laid out.
  useLayoutEffect(() => {
    const main = mainRef.current;
    if (main) setPos(placeMenu({ x: menu.x, y: menu.y }, sizeOf(main), viewSize()));
  }, [menu]);

  // Keys land on the first entry; a pointer only gives the panel focus, so the
  // arrows work at once without an entry lighting up under a still pointer.
  // Whatever closes the menu with focus inside, focus goes back where it came from.
  useLayoutEffect(() => {
    const main = mainRef.current;
    const sub = subRef;
    const opener = origin?.opener ?? null;
    if (origin?.keyboard) stepFocus(menu.items, entries.current, 'first');
    else main?.focus({ preventScroll: true });
    return () => {
      if (focusWithin(main, sub.current)) focusIfThere(opener);
    };
  }, [menu, origin]);

  useLayoutEffect(() => {
    const main = mainRef.current;
    const sub = subRef.current;
    const entry = openAt === null ? undefined : entries.current[openAt];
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

  const openEntry = openAt === null ? undefined : menu.items[openAt];
  const children = openEntry && !openEntry.divider ? openEntry.children : undefined;

  // Once placed: a panel still hidden for measuring cannot take focus.
  const subPlaced = children !== undefined && subPos !== null && subPos.at === openAt;
  useLayoutEffect(() => {
    if (!focusSub.current || !subPlaced || !children) return;
    focusSub.current = false;
    stepFocus(children, subEntries.current, 'first');
  }, [children, subPlaced]);

  const choose = (entry: MenuEntry) => {
    // Focus goes back first, so a dialog the entry opens knows where to return it.
    if (focusWithin(mainRef.current, subRef.current)) focusIfThere(origin?.opener);
    // Closed first, so an entry that opens a dialog or another menu keeps it.
    close.current();
    entry.onClick?.();
  };

  // Read by the window's key listener, which is installed once.
  const keys = useRef<(e: KeyboardEvent) => boolean>(() => false);
  keys.current = (e) => {
    const inSub = focusWithin(subRef.current);
    if (!inSub && !focusWithin(mainRef.current)) return false;
    const items = inSub && children ? children : menu.items;
    const els = inSub ? subEntries.current : entries.current;
    const at = els.findIndex((el) => el !== null && el === document.activeElement);
    const item = at >= 0 ? items[at] : undefined;
    const entry = item && !item.divider ? item : undefined;
    const opens = !inSub && entry?.children !== undefined && entry.disabled !== true;
    const action = menuKeyAction(e.key, { inSub, hasChildren: opens });
    if (!action || e.ctrlKey || e.altKey || e.metaKey) return false;
    switch (action.kind) {
      case 'move':
        if (!inSub && openAt !== null) setOpenAt(null);
        stepFocus(items, els, action.step);
        break;
      case 'run':
        if (entry && entry.disabled !== true) choose(entry);
        break;
      case 'openSub':
        if (opens) {
          focusSub.current = true;
          if (openAt === at && children) {
            focusSub.current = false;
            stepFocus(children, subEntries.current, 'first');
          } else setOpenAt(at);
        }
        break;
      case 'closeSub':
        if (openAt !== null) focusIfThere(entries.current[openAt]);
        setOpenAt(null);
        break;
      case 'closeAll':
        focusIfThere(origin?.opener);
        close.current();
        break;
      case 'leave':
        // Tab goes on from the opener, as if the menu had never been there.
        focusIfThere(origin?.opener);
        close.current();
        return true;
      case 'none':
        break;
    }
    e.preventDefault();
    return true;
  };

  useEffect(() => {
    const shut = () => close.current();
    const onKey = (e: KeyboardEvent) => {
      // Taken here, before anything else sees it: this Escape closes the menu
      // only, not a dialog beneath it, fullscreen or the playlist; the arrows
      // move in the menu, not the video.
      if (keys.current(e)) {
        e.stopImmediatePropagation();
        return;
      }
      if (e.key !== 'Escape') return;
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

  const renderItems = (items: MenuItem[], main: boolean) =>
    items.map((item, i) => {
      if (item.divider) return <Divider key={i} />;
      if (!main)
        return (
          <Entry
            key={i}
            entry={item}
            entryRef={(el) => void (subEntries.current[i] = el)}
            onChoose={() => choose(item)}
          />
        );
      const opens = item.children !== undefined && item.disabled !== true;
      return (
        <Entry
          key={i}
          entry={item}
          open={openAt === i}
          entryRef={(el) => void (entries.current[i] = el)}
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
        tabIndex={-1}
        data-menu-panel="main"
        className={cx(PANEL, 'z-[60] min-w-[230px] max-w-[320px] outline-none')}
        style={{ left: pos.x, top: pos.y }}
        onContextMenu={swallowContextMenu}
        onMouseDown={keepFocus}
      >
        {renderItems(menu.items, true)}
      </div>
      {children && openAt !== null && (
        <SubPanel
          key={openAt}
          panelRef={subRef}
          parent={() => entries.current[openAt] ?? mainRef.current}
          style={{
            left: subPos?.at === openAt ? subPos.x : pos.x,
            top: subPos?.at === openAt ? subPos.y : pos.y,
            visibility: subPos?.at === openAt ? undefined : 'hidden',
          }}
        >
          {renderItems(children, false)}
        </SubPanel>
      )}
    </>
  );
}
