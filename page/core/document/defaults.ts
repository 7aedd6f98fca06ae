import type { Adjust } from '../playback/types';
import { SAME_AS_INTERFACE } from '../tracks/languages';
import type { Settings, SubStyle } from './types';

export const DEFAULT_SEED_COLOR = '#2196F3';
/** The seed colour of the first releases, replaced by the current default on load. */
export const LEGACY_SEED_COLOR = '#1A73E8';

export const DEFAULT_SUB: Readonly<SubStyle> = Object.freeze({
  size: 100,
  color: '#FFFFFF',
  bg: 'shadow',
  opacity: 0.6,
  bottom: 8,
  sub2Above: false,
  assOverride: false,
});

export function defaultSettings(): Settings {
  return {
    language: 'auto',
    themeMode: 'system',
    seedColor: DEFAULT_SEED_COLOR,
    fontFamily: 'system',
    resume: true,
    autoQueue: true,
    autoSubs: true,
    audioLanguage: SAME_AS_INTERFACE,
    subLanguage: SAME_AS_INTERFACE,
    volume: 0.8,
    muted: false,
    alwaysOnTop: false,
    startMode: 'remember',
    hideDelay: 2500,
    seekStep: 5,
    sub: { ...DEFAULT_SUB },
    autoScanVideos: true,
    libraryFolders: [],
    librarySort: 'date',
    libraryView: 'grid',
    queueView: 'list',
  };
}

export const DEFAULT_ADJUST: Readonly<Adjust> = Object.freeze({
  brightness: 1,
  contrast: 1,
  saturation: 1,
  hue: 0,
  zoom: 1,
  panX: 0,
  panY: 0,
  rotate: 0,
  flipH: false,
  flipV: false,
  fit: 'contain',
});

export const RECENTS_MAX = 40;
export const PROGRESS_MAX = 400;
export const SAVE_DELAY_MS = 600;
export const TOAST_MS = 3200;
export const TOAST_ACTION_MS = 6000;
