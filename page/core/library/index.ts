export { createLibrarySlice, resetSyncFlag } from './slice';
export type { LibrarySlice } from './slice';
export { dropRemoved, foldersToScan, mergeScan, syncToast } from './sync';
export type { MergeResult, SyncCounts } from './sync';
export { filterLibrary, sortLibrary, visibleLibrary } from './search';
export type { LibrarySort } from './search';
export {
  BRIGHT_ENOUGH,
  SEEK_FRACTIONS,
  THUMB_QUALITY,
  THUMB_WIDTH,
  brightness,
  seekTime,
  thumbHeight,
  thumbSignature,
  thumbStoreKey,
} from './frame';
export { relativeTime } from './relativeTime';
export { captureThumb } from './capture';
export type { Capture } from './capture';
export { queuedThumbs, resetThumbQueue } from './thumbs';
