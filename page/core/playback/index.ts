export { BUFFERING_DELAY_MS, PROGRESS_EVERY_MS, usePlayerVideo, wireVideo } from './wiring';
export type { WireOptions } from './wiring';
export { previewUrl, readout } from './readout';
export { warmUpMedia } from '../engine/warmUp';
export type { PlayerReadout } from '../engine';
export { createFrameClock, playerFrames } from './frames';
export type { FrameClock, FrameTick } from './frames';
export { captureGeometry, drawUpright, elementTurn, unturned, uprightSize } from './upright';
export type { CaptureGeometry, ElementTurn, QuarterTurn, Size } from './upright';
