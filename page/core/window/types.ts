export interface WindowSlice {
  fullscreen: boolean;
  /** Always-on-top mini player mode. */
  mini: boolean;

  toggleFullscreen: (force?: boolean) => Promise<void>;
  toggleMini: () => Promise<void>;
  /** Keeps the window above others as the setting says, outside the mini player. */
  applyAlwaysOnTop: () => Promise<void>;
}
