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
