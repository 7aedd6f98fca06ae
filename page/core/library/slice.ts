import { pathKey } from '../paths';
import type { Slice } from '../store/slice';
import type { LibrarySlice } from './types';

export const createLibrarySlice: Slice<LibrarySlice> = (set, get) => ({
  syncing: false,

  syncLibrary: async () => {},
  addLibraryFolder: async () => {},
  removeLibraryFolder: () => {},
  requestThumb: () => {},
  dropThumb: (path) => {
    const key = pathKey(path);
    if (!(key in get().thumbs)) return;
    const thumbs = { ...get().thumbs };
    delete thumbs[key];
    set({ thumbs });
  },
  resumeThumbs: () => {},
});
