import { useStore } from '../../core/store';

/** Closing any dialog clears the store's `dialog`. */
export const closeDialog = () => useStore.getState().openDialog(null);
