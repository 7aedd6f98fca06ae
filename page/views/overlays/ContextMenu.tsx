import { useStore, type Menu } from '../../core/store';
import { MenuView } from '../menus';

// Each menu object gets its own mount, so a menu opened while another is shown
// starts afresh: placed anew, no submenu open.
const ids = new WeakMap<Menu, number>();
let lastId = 0;
const idOf = (menu: Menu) => {
  let id = ids.get(menu);
  if (id === undefined) ids.set(menu, (id = ++lastId));
  return id;
};

/** Draws the store's `menu`, above every screen and dialog and below the toast. */
export function ContextMenu() {
  const menu = useStore((s) => s.menu);
  const closeMenu = useStore((s) => s.closeMenu);
  if (!menu) return null;
  return <MenuView key={idOf(menu)} menu={menu} onClose={closeMenu} />;
}
