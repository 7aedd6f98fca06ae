export { COMPRESSOR, NIGHT_GAIN, PlaybackEngine, engine } from './engine';
export { mediaErrorKey } from './errors';
export { clearMediaUrls, mediaUrl } from './mediaUrl';
export { BUFFERING_DELAY_MS, PROGRESS_EVERY_MS, usePlayerVideo, wireVideo } from './wiring';
export type { WireOptions } from './wiring';
