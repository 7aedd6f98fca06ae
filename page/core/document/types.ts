import type { VideoFile } from '../shell';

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
}

export interface ThumbEntry {
  /** Stored file path, or "" when capturing or storing failed. */
  thumb: string;
  dur: number;
  sig: string;
}

export interface SubtitleTrack {
  id: string;
  label: string;
  path: string;
}

export interface Cue {
  start: number;
  end: number;
  text: string;
}

export interface Toast {
  id: number;
  text: string;
  actionLabel?: string;
  action?: () => void;
}

export interface MenuDivider {
  divider: true;
}

export interface MenuEntry {
  divider?: false;
  label: string;
  icon?: string;
  checked?: boolean;
  shortcut?: string;
  danger?: boolean;
  disabled?: boolean;
  children?: MenuItem[];
  onClick?: () => void;
}

export type MenuItem = MenuDivider | MenuEntry;

export interface Menu {
  x: number;
  y: number;
  items: MenuItem[];
}

export type SimpleDialogType = 'info' | 'adjust' | 'audio' | 'subs' | 'sleep' | 'shortcuts';

export type Dialog =
  | { type: SimpleDialogType }
  | {
      type: 'confirm';
      title: string;
      text: string;
      confirmLabel?: string;
      danger?: boolean;
      onConfirm: () => void;
    };

export type Screen = 'home' | 'player' | 'settings';
export type HomeTab = 'home' | 'library';
export type Repeat = 'off' | 'all' | 'one';

export interface SubStyle {
  size: number;
  color: string;
  bg: 'none' | 'shadow' | 'box';
  opacity: number;
  bottom: number;
}

export interface Settings {
  language: 'auto' | 'en' | 'vi';
  themeMode: 'system' | 'light' | 'dark';
  seedColor: string;
  fontFamily: string;
  resume: boolean;
  autoQueue: boolean;
  autoSubs: boolean;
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

export interface Adjust {
  brightness: number;
  contrast: number;
  saturation: number;
  hue: number;
  zoom: number;
  panX: number;
  panY: number;
  rotate: number;
  flipH: boolean;
  flipV: boolean;
  fit: 'contain' | 'cover' | 'fill';
}
