export interface WindowSlice {
  fullscreen: boolean;
  /** Always-on-top mini player mode. */
  mini: boolean;

  toggleFullscreen: (force?: boolean) => Promise<void>;
  toggleMini: () => Promise<void>;
}
