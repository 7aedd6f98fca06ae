import { useStore, type MenuItem } from '../../core/store';

/** Where a menu came from: the element focus goes back to, and whether keys opened it. */
export interface MenuOrigin {
  opener: HTMLElement | null;
  keyboard: boolean;
}

// Keyed by the items list, which the store keeps as given: the origin is
// known before the menu exists, so a button can show itself expanded at once.
const origins = new WeakMap<readonly MenuItem[], MenuOrigin>();

export function recordOrigin(items: readonly MenuItem[], origin: MenuOrigin): void {
  origins.set(items, origin);
}

export function originOf(items: readonly MenuItem[]): MenuOrigin | undefined {
  return origins.get(items);
}

/**
 * Whether the open menu came from the button marked `data-menu-button={name}`:
 * its `aria-expanded`.
 */
export function useMenuExpanded(name: string): boolean {
  return useStore((s) => {
    const opener = s.menu ? originOf(s.menu.items)?.opener : undefined;
    return opener?.dataset.menuButton === name;
  });
}
