import type { StateCreator } from 'zustand';
import type { DocumentSlice } from './documentSlice';
import type { FlowSlice } from './flowSlice';
import type { LibrarySlice } from './librarySlice';
import type { PlaybackSlice } from './playbackSlice';
import type { SubtitleSlice } from './subtitleSlice';
import type { UiSlice } from './uiSlice';
import type { WindowSlice } from './windowSlice';

export type StoreState = DocumentSlice &
  UiSlice &
  PlaybackSlice &
  FlowSlice &
  SubtitleSlice &
  LibrarySlice &
  WindowSlice;

/** Middleware, if any is ever added, goes on the root store only. */
export type Slice<T> = StateCreator<StoreState, [], [], T>;

export type StoreSet = Parameters<Slice<unknown>>[0];
export type StoreGet = Parameters<Slice<unknown>>[1];
