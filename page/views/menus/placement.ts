import type { MenuItem } from '../../core/store';

/** Every panel keeps at least this distance from each window edge. */
export const MENU_MARGIN = 8;
/** The submenu overlaps its parent panel by this much, on either side. */
const SUBMENU_OVERLAP = 2;
/** The submenu's top sits this far above its parent entry, so the entries line up. */
const SUBMENU_LIFT = 8;

// What a menu opened from a button is expected to take before it is measured.
const PANEL_PADDING = 16;
const ENTRY_HEIGHT = 40;
const DIVIDER_HEIGHT = 17;
const ANCHOR_WIDTH = 220;
const ANCHOR_GAP = 4;

export interface Size {
  width: number;
  height: number;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

const inside = (at: number, size: number, room: number) =>
  Math.max(MENU_MARGIN, Math.min(at, room - size - MENU_MARGIN));

/** Where the main panel goes: at the menu point, shifted to lie 8 px inside the window. */
export function placeMenu(point: Point, panel: Size, view: Size): Point {
  return {
    x: inside(point.x, panel.width, view.width),
    y: inside(point.y, panel.height, view.height),
  };
}

/**
 * Where a submenu goes: just right of its parent entry, or left of the main
 * panel when it would come within 8 px of the window's right edge; its top a
 * little above the entry, kept inside the window.
 */
export function placeSubmenu(entry: Box, main: Box, sub: Size, view: Size): Point {
  let x = entry.left + entry.width - SUBMENU_OVERLAP;
  if (x + sub.width > view.width - MENU_MARGIN) x = main.left - sub.width + SUBMENU_OVERLAP;
  return {
    x: Math.max(MENU_MARGIN, x),
    y: inside(entry.top - SUBMENU_LIFT, sub.height, view.height),
  };
}

/** The height a menu of these items is expected to take, before it is measured. */
export function expectedMenuHeight(items: readonly MenuItem[]): number {
  return items.reduce(
    (h, item) => h + (item.divider ? DIVIDER_HEIGHT : ENTRY_HEIGHT),
    PANEL_PADDING,
  );
}

export interface AnchorOptions {
  /** Open above the button instead of below it. */
  up?: boolean;
  /** Line the menu's right side up with the button's right edge. */
  right?: boolean;
}

/** Where a menu opened from a button goes; the renderer keeps it inside the window afterwards. */
export function menuPointFor(
  button: { left: number; right: number; top: number; bottom: number },
  items: readonly MenuItem[],
  { up = false, right = false }: AnchorOptions = {},
): Point {
  return {
    x: right ? button.right - ANCHOR_WIDTH : button.left,
    y: up ? button.top - expectedMenuHeight(items) - ANCHOR_GAP : button.bottom + ANCHOR_GAP,
  };
}
