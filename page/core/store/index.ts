import { create } from 'zustand';
import { setWindowTitle } from '../shell';
import { createDocumentSlice, resetInit } from '../document/slice';
import { createFlowSlice } from '../queue/slice';
import { createLibrarySlice } from '../library/slice';
import { cancelPendingSave } from '../document/persistence';
import { createPlaybackSlice } from '../playback/slice';
import type { StoreState } from './slice';
import { createSubtitleSlice } from '../subtitles/slice';
import { createUiSlice } from '../ui/slice';
import { createWindowSlice } from '../window/slice';

export type { StoreState } from './slice';
export type * from '../document/types';
export {
  DEFAULT_ADJUST,
  DEFAULT_SUB,
  PROGRESS_MAX,
  RECENTS_MAX,
  defaultSettings,
  perVideoReset,
} from '../document/defaults';
export { DOCUMENT_KEYS, serializeDocument } from '../document/persistence';
export { parseDocument } from '../document/slice';

export const useStore = create<StoreState>()((...a) => ({
  ...createDocumentSlice(...a),
  ...createUiSlice(...a),
  ...createPlaybackSlice(...a),
  ...createFlowSlice(...a),
  ...createSubtitleSlice(...a),
  ...createLibrarySlice(...a),
  ...createWindowSlice(...a),
}));

/** The queue entry being played, or null. */
export function useCurrentItem() {
  return useStore((s) => (s.index >= 0 ? (s.queue[s.index] ?? null) : null));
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
