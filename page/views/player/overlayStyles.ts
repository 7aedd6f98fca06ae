// Shared looks of the controls drawn over video, where the theme's surface
// colours would vanish: white icons, a white hover veil.
export const ON_VIDEO_BUTTON = '!text-white hover:!bg-white/15 active:!bg-white/20';
/** A toggled control over video (shuffle, repeat, playlist). */
export const ON_VIDEO_ACTIVE = '!bg-white/20';

/** How long the bars take to fade in or out (the `duration-300` below). */
export const BAR_FADE_MS = 300;

/** Bars fade out over 300 ms and stop taking the pointer while hidden. */
export function barVisibility(visible: boolean): string {
  return visible
    ? 'opacity-100 transition-opacity duration-300'
    : 'pointer-events-none opacity-0 transition-opacity duration-300';
}
