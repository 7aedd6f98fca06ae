import type { VideoFile } from '../document/types';

export type Repeat = 'off' | 'all' | 'one';

/**
 * Where an open came from. A video handed in from outside the window (the command line, a later
 * launch, the file manager, a drop) is what the user is waiting for, so its picture appears at
 * once; one chosen inside the window follows the user's own gesture with a short fade.
 */
export type OpenOrigin = 'outside' | 'inside';

/** The queue, resume positions, bookmarks, the A-B loop and the sleep timer. */
export interface FlowSlice {
  queue: VideoFile[];
  /** Position of the current video in `queue`, -1 for none. */
  index: number;
  /**
   * Counts the entries started. The player reloads its source when this
   * changes, so an entry started again (repeat-all on a one-entry queue, the
   * same file twice in a row) plays again although its path did not change.
   */
  playToken: number;
  /** How the current entry appeared: 'outside' shows the picture and the screen without a fade. */
  entrance: OpenOrigin;
  shuffle: boolean;
  repeat: Repeat;
  loopA: number | null;
  loopB: number | null;
  /** Epoch milliseconds at which the sleep timer stops playback. */
  sleepAt: number | null;
  sleepEndOfVideo: boolean;
  /**
   * The current entry is shown without being played: it was playing when the page's process
   * crashed. Choosing any entry (this one too) plays as usual.
   */
  held: boolean;

  openFiles: () => Promise<void>;
  openFolder: () => Promise<void>;
  openPaths: (paths: string[], origin?: OpenOrigin) => Promise<void>;
  playFiles: (files: VideoFile[], index: number) => void;
  playIndex: (index: number, origin?: OpenOrigin) => void;
  /** Shows `queue` with its entry `index` held, after a crash, and that entry's error. */
  holdAfterCrash: (queue: VideoFile[], index: number) => void;
  next: (fromEnd?: boolean) => void;
  prev: () => void;
  /** The element reported the end of the video. */
  videoEnded: () => void;
  closeVideo: () => void;
  removeFromQueue: (index: number) => void;
  moveInQueue: (from: number, to: number) => void;
  clearQueue: () => void;
  toggleShuffle: () => void;
  cycleRepeat: () => void;
  saveProgress: () => void;
  toggleBookmark: () => void;
  clearBookmarks: () => void;
  cycleLoop: () => void;
  setSleep: (value: number | 'video' | null) => void;
  /** Stops playback once the sleep time has come; run every second by the app root. */
  checkSleep: (now?: number) => void;
}
