import { pathKey } from '../paths';
import type { Slice } from '../store/slice';

export interface LibrarySlice {
  /** A library synchronisation runs. */
  syncing: boolean;

  syncLibrary: (quiet?: boolean, includeVideos?: boolean) => Promise<void>;
  addLibraryFolder: () => Promise<void>;
  removeLibraryFolder: (path: string) => void;
  requestThumb: (path: string, size: number) => void;
  dropThumb: (path: string) => void;
  /** Restarts thumbnail captures held back while the player had the screen. */
  resumeThumbs: () => void;
}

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
