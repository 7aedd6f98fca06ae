import { create } from 'zustand';
import { setWindowTitle } from '../shell';
import { createDocumentSlice, resetInit } from './documentSlice';
import { createFlowSlice } from './flowSlice';
import { createLibrarySlice } from './librarySlice';
import { cancelPendingSave } from './persistence';
import { createPlaybackSlice } from './playbackSlice';
import type { StoreState } from './slice';
import { createSubtitleSlice } from './subtitleSlice';
import { createUiSlice } from './uiSlice';
import { createWindowSlice } from './windowSlice';

export type { StoreState } from './slice';
export type * from './types';
export {
  DEFAULT_ADJUST,
  DEFAULT_SUB,
  PROGRESS_MAX,
  RECENTS_MAX,
  defaultSettings,
  perVideoReset,
} from './defaults';
export { DOCUMENT_KEYS, saveDocument, serializeDocument } from './persistence';
export { parseDocument } from './documentSlice';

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
