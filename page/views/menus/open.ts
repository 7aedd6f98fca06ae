import type { MouseEvent } from 'react';
import { useStore } from '../../core/store';
import type { MenuItem } from '../../core/store';
import { menuPointFor, type AnchorOptions } from './placement';

/** Opens a menu at the pointer of a right-click, instead of the web view's own. */
export function openMenuAtPointer(e: MouseEvent, items: MenuItem[]): void {
  e.preventDefault();
  // An outer area's menu must not open over this one.
  e.stopPropagation();
  useStore.getState().openMenu(e.clientX, e.clientY, items);
}

/** Opens a menu from a button, above or below it, aligned with its left or right edge. */
export function openMenuFromButton(
  e: MouseEvent<HTMLElement>,
  items: MenuItem[],
  options: AnchorOptions = {},
): void {
  e.stopPropagation();
  const { x, y } = menuPointFor(e.currentTarget.getBoundingClientRect(), items, options);
  useStore.getState().openMenu(x, y, items);
}
