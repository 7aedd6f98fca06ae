// Where the subtitle lines stand while the bars are drawn over the video: pure
// arithmetic over pixel sizes, so the overlay and its tests share one answer.

/** Room kept between a line and a bar it steps aside for. */
export const BAR_CLEARANCE_PX = 8;

/** What the bars cover right now, in pixels of the video surface. */
export interface BarCover {
  /** Whether the bars are shown (or on their way in). */
  shown: boolean;
  /** Height of the top bar's buttons and title. */
  top: number;
  /** Height of the bottom bar's seek bar and controls, without its fading gradient. */
  bottom: number;
}

/**
 * How many pixels bottom-anchored lines rise so that their lower edge clears
 * the bottom bar: 0 while the bars are hidden or the lines already stand above
 * it. `restPx` is how high the lower edge stands from the surface's bottom
 * without any lift.
 */
export function bottomLift(restPx: number, bars: BarCover): number {
  if (!bars.shown || !(bars.bottom > 0)) return 0;
  const rest = Number.isFinite(restPx) ? Math.max(0, restPx) : 0;
  return Math.max(0, Math.ceil(bars.bottom + BAR_CLEARANCE_PX - rest));
}

/** How many pixels top-anchored lines move down to clear the top bar; the mirror of `bottomLift`. */
export function topDrop(restPx: number, bars: BarCover): number {
  if (!bars.shown || !(bars.top > 0)) return 0;
  const rest = Number.isFinite(restPx) ? Math.max(0, restPx) : 0;
  return Math.max(0, Math.ceil(bars.top + BAR_CLEARANCE_PX - rest));
}
