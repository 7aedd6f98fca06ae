import type { VideoFile } from '../shell';
import type { TrackChoice } from '../tracks/types';

export type { VideoFile };

export interface RecentEntry {
  path: string;
  name: string;
  size: number;
  /** Milliseconds since the epoch of the last opening. */
  at: number;
  /** Seconds; 0 until a progress save has seen the video. */
  dur: number;
  /** Only ever carried over from older documents; the page never writes a new one. */
  thumb?: string;
}

export interface ProgressEntry {
  pos: number;
  dur: number;
  at: number;
  /** The audio and subtitle tracks chosen for the video; absent in older documents. */
  tracks?: TrackChoice;
}

export interface ThumbEntry {
  /** Stored file path, or "" when capturing or storing failed. */
  thumb: string;
  dur: number;
  sig: string;
}

export interface SubStyle {
  size: number;
  color: string;
  bg: 'none' | 'shadow' | 'box';
  opacity: number;
  bottom: number;
  /** The secondary line stands just above the primary lines instead of at the top of the picture. */
  sub2Above: boolean;
  /**
   * ASS and SSA tracks show as plain lines in the style above instead of as their script draws
   * them (for scripts whose styles are hard to read).
   */
  assOverride: boolean;
}

export interface Settings {
  language: 'auto' | 'en' | 'vi';
  themeMode: 'system' | 'light' | 'dark';
  seedColor: string;
  fontFamily: string;
  resume: boolean;
  autoQueue: boolean;
  autoSubs: boolean;
  /** The language to hear: "interface" for the interface language, or a two-letter code. */
  audioLanguage: string;
  /** The language to read: as `audioLanguage`, or "forced" for forced tracks only. */
  subLanguage: string;
  volume: number;
  muted: boolean;
  alwaysOnTop: boolean;
  startMode: 'remember' | 'maximized';
  hideDelay: number;
  seekStep: number;
  sub: SubStyle;
  autoScanVideos: boolean;
  libraryFolders: string[];
  librarySort: 'date' | 'name' | 'size';
  libraryView: 'grid' | 'list';
  queueView: 'list' | 'grid';
  /** Keys written by other versions are kept and saved back unchanged. */
  [unknownKey: string]: unknown;
}

/** The persisted part of the state, plus the start-up load that fills it. */
export interface DocumentSlice {
  /** True once the start-up load has finished. */
  ready: boolean;
  settings: Settings;
  /** Newest first. */
  recents: RecentEntry[];
  /** Resume positions by path key. */
  progress: Record<string, ProgressEntry>;
  /** Whole seconds, ascending, by path key. */
  bookmarks: Record<string, number[]>;
  library: VideoFile[];
  thumbs: Record<string, ThumbEntry>;

  init: () => Promise<void>;
  updateSettings: (partial: Partial<Settings>) => void;
  removeRecent: (path: string) => void;
  clearHistory: () => void;
  /** Saves the document shortly; for changes the store subscription does not watch. */
  scheduleSave: () => void;
}
