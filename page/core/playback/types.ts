import type { MessageKey } from '../i18n';
import type { MediaFacts } from '../shell';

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

/**
 * Fields that mirror the video element, and the requests views send to the
 * playback engine. The element's events keep the mirrored fields current.
 */
export interface PlaybackSlice {
  playing: boolean;
  position: number;
  duration: number;
  rate: number;
  loading: boolean;
  /**
   * Why the current entry cannot be played, as a message key: translated where
   * it is shown, so a change of language also changes the message.
   */
  error: MessageKey | null;
  buffering: boolean;
  videoSize: { w: number; h: number } | null;
  /**
   * What the host's prober says of the current video: null until it answers, and for good when
   * it cannot (the page then goes by the element alone).
   */
  facts: MediaFacts | null;
  boost: number;
  night: boolean;
  adjust: Adjust;

  togglePlay: () => void;
  /** Pauses and moves one frame of the measured rate. */
  frameStep: (direction: 1 | -1) => void;
  seek: (seconds: number) => void;
  seekBy: (seconds: number) => void;
  setVolume: (volume: number) => void;
  toggleMute: () => void;
  setRate: (rate: number) => void;
  setFx: (boost: number, night: boolean) => void;
  screenshot: () => Promise<void>;
  copyFrame: () => Promise<void>;
  setAdjust: (partial: Partial<Adjust>) => void;
  resetAdjust: () => void;
}
