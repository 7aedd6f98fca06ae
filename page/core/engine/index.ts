export { COMPRESSOR, NIGHT_GAIN, PlaybackEngine, engine } from './engine';
export { mediaErrorKey } from './errors';
export { clearMediaUrls, mediaUrl } from './mediaUrl';
export type { PlayerReadout } from './engine';
export type { EmbeddedCue, EmbeddedTrack } from './tracks';
export { repairTrackLabel } from './tracks';
