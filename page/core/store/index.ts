import { create } from 'zustand';
import { currentItem } from '../queue/select';
import { setWindowTitle } from '../shell';
import { createDocumentSlice, resetInit } from '../document/slice';
import { createFlowSlice } from '../queue/slice';
import { createLibrarySlice } from '../library/slice';
import { cancelPendingSave } from '../document/persistence';
import { createPlaybackSlice } from '../playback/slice';
import type { StoreState } from './slice';
import { createSubtitleSlice } from '../subtitles/slice';
import { createAudioSlice } from '../tracks/slice';
import { createUiSlice } from '../ui/slice';
import { createWindowSlice } from '../window/slice';

export type { StoreState } from './slice';
export type * from '../document/types';
export type * from '../library/types';
export type * from '../playback/types';
export type * from '../queue/types';
export type * from '../subtitles/types';
export type * from '../tracks/types';
export type * from '../ui/types';
export type * from '../window/types';
export {
  DEFAULT_ADJUST,
  DEFAULT_SUB,
  PROGRESS_MAX,
  RECENTS_MAX,
  defaultSettings,
} from '../document/defaults';
export { perVideoReset } from './perVideo';
export { DOCUMENT_KEYS, saveDocument, serializeDocument } from '../document/persistence';
export { parseDocument } from '../document/slice';

export const useStore = create<StoreState>()((...a) => ({
  set: (partial) => a[0](partial),
  ...createDocumentSlice(...a),
  ...createUiSlice(...a),
  ...createPlaybackSlice(...a),
  ...createFlowSlice(...a),
  ...createSubtitleSlice(...a),
  ...createAudioSlice(...a),
  ...createLibrarySlice(...a),
  ...createWindowSlice(...a),
}));

export { currentItem };

/** The queue entry being played, or null. */
export function useCurrentItem() {
  return useStore(currentItem);
}

/** Sets the native window title; the shell may refuse, which changes nothing. */
export function setAppTitle(title: string): void {
  setWindowTitle(title).catch(() => {});
}

/** Back to the initial state with no start-up load, save or subscription pending (tests). */
export function resetStore(): void {
  resetInit();
  cancelPendingSave();
  useStore.setState(useStore.getInitialState(), true);
}
