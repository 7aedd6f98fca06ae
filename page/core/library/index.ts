export { createLibrarySlice, resetSyncFlag } from './slice';
export type { LibrarySlice } from './slice';
export { dropRemoved, foldersToScan, mergeScan, syncToast } from './sync';
export type { MergeResult, SyncCounts } from './sync';
export { filterLibrary, sortLibrary, visibleLibrary } from './search';
export type { LibrarySort } from './search';
export { thumbSignature, thumbStoreKey } from './frame';
export { relativeTime } from './relativeTime';
export { queuedThumbs, resetThumbQueue } from './thumbs';
