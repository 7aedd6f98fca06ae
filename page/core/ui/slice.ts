import { TOAST_ACTION_MS, TOAST_MS } from '../document/defaults';
import type { Slice } from '../store/slice';
import type { Toast, UiSlice } from './types';

// Ids are creation times, kept strictly increasing so that two toasts shown
// within the same millisecond cannot share an id (and so a timer).
let lastToastId = 0;
function nextToastId(): number {
  lastToastId = Math.max(Date.now(), lastToastId + 1);
  return lastToastId;
}

export const createUiSlice: Slice<UiSlice> = (set, get) => ({
  screen: 'home',
  prevScreen: 'home',
  homeTab: null,
  dragOver: false,
  showQueue: false,
  toast: null,
  dialog: null,
  menu: null,

  go: (screen) => {
    const leaving = get().screen;
    set({
      screen,
      prevScreen: leaving === 'settings' ? get().prevScreen : leaving,
      // Moving between screens is the user's own gesture: coming back to the player fades.
      entrance: 'inside',
    });
  },

  showToast: (text, actionLabel, action) => {
    const toast: Toast = { id: nextToastId(), text };
    if (actionLabel !== undefined) toast.actionLabel = actionLabel;
    if (action !== undefined) toast.action = action;
    set({ toast });
    setTimeout(
      () => {
        if (get().toast?.id === toast.id) set({ toast: null });
      },
      actionLabel ? TOAST_ACTION_MS : TOAST_MS,
    );
  },

  openDialog: (dialog) => set({ dialog }),
  openMenu: (x, y, items) => set({ menu: { x, y, items } }),
  closeMenu: () => set({ menu: null }),
});
