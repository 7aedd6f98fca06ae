import type { StateCreator } from 'zustand';
import type { DocumentSlice } from '../document/slice';
import type { FlowSlice } from '../queue/slice';
import type { LibrarySlice } from '../library/slice';
import type { PlaybackSlice } from '../playback/slice';
import type { SubtitleSlice } from '../subtitles/slice';
import type { UiSlice } from '../ui/slice';
import type { WindowSlice } from '../window/slice';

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
