/**
 * A styled subtitle renderer drawing into one canvas over the picture. The views start one for
 * the shown track and nothing else knows which engine is behind it.
 */
export interface SubtitleRenderer {
  /** Replaces the script being drawn. */
  setTrack(script: string): void;
  /** The script's own time to draw, in seconds (the user's delay and rate already applied). */
  setTime(seconds: number): void;
  /** The picture as displayed, in CSS pixels, and the screen's pixels per CSS pixel. */
  setSize(width: number, height: number, pixelRatio: number): void;
  /** Stops the renderer for good; the canvas stays its caller's. */
  destroy(): void;
}

/**
 * Starts a renderer on `canvas` with `script`; rejects when it cannot start, and calls `onLost`
 * when one that started stops working. `video` is the file the script is shown over (its
 * attached fonts serve the script), null when there is none.
 */
export type StartRenderer = (
  canvas: HTMLCanvasElement,
  script: string,
  onLost: (reason: unknown) => void,
  video?: string | null,
) => Promise<SubtitleRenderer>;
