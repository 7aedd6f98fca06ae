import type { StateCreator } from 'zustand';
import type { DocumentSlice } from '../document/types';
import type { LibrarySlice } from '../library/types';
import type { PlaybackSlice } from '../playback/types';
import type { FlowSlice } from '../queue/types';
import type { SubtitleSlice } from '../subtitles/types';
import type { AudioSlice } from '../tracks/types';
import type { UiSlice } from '../ui/types';
import type { WindowSlice } from '../window/types';

/** The setter every part of the page may use for plain fields; actions stay in their slices. */
export interface StoreSetter {
  /** Merges view-only flags (or any fields) into the state. */
  set: (partial: Partial<StoreState> | ((s: StoreState) => Partial<StoreState>)) => void;
}

export type StoreState = DocumentSlice &
  UiSlice &
  PlaybackSlice &
  FlowSlice &
  SubtitleSlice &
  AudioSlice &
  LibrarySlice &
  WindowSlice &
  StoreSetter;

/** Middleware, if any is ever added, goes on the root store only. */
export type Slice<T> = StateCreator<StoreState, [], [], T>;

export type StoreSet = Parameters<Slice<unknown>>[0];
export type StoreGet = Parameters<Slice<unknown>>[1];
