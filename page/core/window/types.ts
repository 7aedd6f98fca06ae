export interface WindowSlice {
  fullscreen: boolean;
  /** Always-on-top mini player mode. */
  mini: boolean;
  /** The desktop lets the window stay above others; until the window says otherwise, yes. */
  onTopAvailable: boolean;

  toggleFullscreen: (force?: boolean) => Promise<void>;
  toggleMini: () => Promise<void>;
  /** Gives the mini window the current video's shape (a portrait video turns it on its side). */
  fitMini: () => Promise<void>;
  /**
   * Keeps the window above others as the setting says, outside the mini player, and learns
   * whether the desktop allows that at all.
   */
  applyAlwaysOnTop: () => Promise<void>;
}
