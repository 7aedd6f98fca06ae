// Keyboard rules of the page's composite widgets (menus, dialogs, lists),
// kept apart from the elements so each is a plain function of its inputs.

/** A step through a row of items: to the next or previous one, or to either end. */
export type Step = 'next' | 'prev' | 'first' | 'last';

/**
 * The item a step lands on among `usable` (false for disabled items and
 * dividers), wrapping at both ends; -1 when nothing is usable. From -1 (no
 * item yet), "next" gives the first usable item and "prev" the last.
 */
export function stepIndex(usable: readonly boolean[], from: number, step: Step): number {
  const n = usable.length;
  if (!usable.some(Boolean)) return -1;
  if (step === 'first') return usable.indexOf(true);
  if (step === 'last') return usable.lastIndexOf(true);
  const dir = step === 'next' ? 1 : -1;
  let i = from < 0 || from >= n ? (dir > 0 ? -1 : n) : from;
  for (let k = 0; k < n; k++) {
    i = (((i + dir) % n) + n) % n;
    if (usable[i]) return i;
  }
  return -1;
}

/** What a key does inside an open menu. */
export type MenuAction =
  | { kind: 'move'; step: Step }
  | { kind: 'run' }
  | { kind: 'openSub' }
  | { kind: 'closeSub' }
  | { kind: 'closeAll' }
  | { kind: 'leave' }
  /** Taken and dropped, so it does not reach the player (→ would seek). */
  | { kind: 'none' };

export interface MenuKeyContext {
  /** Whether focus is in the submenu rather than the main panel. */
  inSub: boolean;
  /** Whether the focused entry opens a submenu. */
  hasChildren: boolean;
}

/**
 * The menu's own keys; null leaves the key to the rest of the page (letters
 * keep their player meaning while a menu is open).
 */
export function menuKeyAction(
  key: string,
  { inSub, hasChildren }: MenuKeyContext,
): MenuAction | null {
  switch (key) {
    case 'ArrowDown':
      return { kind: 'move', step: 'next' };
    case 'ArrowUp':
      return { kind: 'move', step: 'prev' };
    case 'Home':
      return { kind: 'move', step: 'first' };
    case 'End':
      return { kind: 'move', step: 'last' };
    case 'Enter':
    case ' ':
      return hasChildren ? { kind: 'openSub' } : { kind: 'run' };
    case 'ArrowRight':
      return hasChildren && !inSub ? { kind: 'openSub' } : { kind: 'none' };
    case 'ArrowLeft':
      return inSub ? { kind: 'closeSub' } : { kind: 'none' };
    case 'Escape':
      return inSub ? { kind: 'closeSub' } : { kind: 'closeAll' };
    case 'Tab':
      return { kind: 'leave' };
    default:
      return null;
  }
}

/**
 * Where Tab (or Shift+Tab) goes among a dialog's `count` focusable elements
 * from the one at `at` (-1 when focus is on none of them, the card itself
 * say): round and round, never out of the dialog; -1 when there is nothing to focus.
 */
export function cycleTab(count: number, at: number, back: boolean): number {
  if (count <= 0) return -1;
  if (at < 0) return back ? count - 1 : 0;
  return (at + (back ? count - 1 : 1)) % count;
}

/**
 * The item an arrow key moves to in a list or a grid of `columns` columns
 * (1 for a list), or null for a key that does not move. Lists do not wrap; a
 * grid's last row may be short, and ↓ into it lands on its last item.
 */
export function listMove(key: string, at: number, count: number, columns: number): number | null {
  if (count <= 0) return null;
  const cols = Math.max(1, columns);
  const last = count - 1;
  const from = Math.min(Math.max(at, 0), last);
  switch (key) {
    case 'ArrowDown':
      return from + cols <= last ? from + cols : from < last - (last % cols) ? last : from;
    case 'ArrowUp':
      return from - cols >= 0 ? from - cols : from;
    case 'ArrowRight':
      return cols > 1 ? Math.min(from + 1, last) : null;
    case 'ArrowLeft':
      return cols > 1 ? Math.max(from - 1, 0) : null;
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}

export interface ReorderContext {
  /** Queue position of the focused entry. */
  index: number;
  /** Queue length. */
  length: number;
  /** Entries are reordered in list view only, with no search typed: the rule of dragging. */
  canReorder: boolean;
}

/** Alt+↑/↓ on a queue entry: its new position, or null when it cannot move that way. */
export function reorderTarget(
  key: string,
  { index, length, canReorder }: ReorderContext,
): number | null {
  if (!canReorder) return null;
  const to = key === 'ArrowUp' ? index - 1 : key === 'ArrowDown' ? index + 1 : null;
  return to === null || to < 0 || to >= length ? null : to;
}

/** Shift+F10 or the Menu key: the keyboard's way to a context menu. */
export function isMenuKey(e: {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}): boolean {
  if (e.ctrlKey || e.altKey || e.metaKey) return false;
  return e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey);
}
