import type { MouseEvent } from 'react';
import { useStore } from '../../core/store';
import type { MenuItem } from '../../core/store';
import { menuPointFor, type AnchorOptions } from './placement';
import { recordOrigin } from './origin';

const focused = () =>
  document.activeElement instanceof HTMLElement && document.activeElement !== document.body
    ? document.activeElement
    : null;

/** Opens a menu at the pointer of a right-click, instead of the web view's own. */
export function openMenuAtPointer(e: MouseEvent, items: MenuItem[]): void {
  e.preventDefault();
  // An outer area's menu must not open over this one.
  e.stopPropagation();
  // A context menu raised from the keyboard carries no right button.
  recordOrigin(items, { opener: focused(), keyboard: e.button !== 2 });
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
  // Enter and Space press a button with a click that counts no presses.
  recordOrigin(items, { opener: e.currentTarget, keyboard: e.detail === 0 });
  useStore.getState().openMenu(x, y, items);
}

/** Opens a menu from the keyboard (Shift+F10, the Menu key) over the middle of `el`. */
export function openMenuAtElement(el: HTMLElement, items: MenuItem[]): void {
  const r = el.getBoundingClientRect();
  recordOrigin(items, { opener: el, keyboard: true });
  useStore
    .getState()
    .openMenu(Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2), items);
}
