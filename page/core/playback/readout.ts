// What the screens may know of the playing element. They only read: every
// change to the element is a store action, which hands it to the engine.
import { engine, mediaUrl, type PlayerReadout } from '../engine';

export const readout: PlayerReadout = engine;

/** The address of a file for an element of the screens' own (the seek preview); null for none. */
export const previewUrl = (path: string): Promise<string | null> => mediaUrl(path);
