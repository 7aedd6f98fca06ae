export interface Toast {
  id: number;
  text: string;
  actionLabel?: string;
  action?: () => void;
}

export interface MenuDivider {
  divider: true;
}

export interface MenuEntry {
  divider?: false;
  label: string;
  icon?: string;
  checked?: boolean;
  /** One choice among its neighbours (a radio item), not a switch of its own. */
  radio?: boolean;
  shortcut?: string;
  danger?: boolean;
  disabled?: boolean;
  /** Shown on hover: why a disabled entry cannot be used. */
  hint?: string;
  children?: MenuItem[];
  onClick?: () => void;
}

export type MenuItem = MenuDivider | MenuEntry;

export interface Menu {
  x: number;
  y: number;
  items: MenuItem[];
}

export type SimpleDialogType = 'info' | 'adjust' | 'audio' | 'subs' | 'sleep' | 'shortcuts';

export type Dialog =
  | { type: SimpleDialogType }
  | {
      type: 'confirm';
      title: string;
      text: string;
      confirmLabel?: string;
      danger?: boolean;
      onConfirm: () => void;
    };

export type Screen = 'home' | 'player' | 'settings';

export type HomeTab = 'home' | 'library';

export interface UiSlice {
  screen: Screen;
  /** Where settings returns to; never "settings" itself. */
  prevScreen: Screen;
  /** null lets the home screen choose its tab. */
  homeTab: HomeTab | null;
  dragOver: boolean;
  showQueue: boolean;
  toast: Toast | null;
  dialog: Dialog | null;
  menu: Menu | null;

  go: (screen: Screen) => void;
  showToast: (text: string, actionLabel?: string, action?: () => void) => void;
  openDialog: (dialog: Dialog | null) => void;
  openMenu: (x: number, y: number, items: MenuItem[]) => void;
  closeMenu: () => void;
}
