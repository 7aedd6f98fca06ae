// A phone filming upright stores a landscape picture and a display matrix that turns it. The web
// engine applies that matrix itself to the MP4 family, on screen and in canvas captures alike
// (measured for a quarter turn each way and a half turn), and then reports the turned size. The
// page turns only what the engine left unturned, before the user's own rotation and flips.
import type { MediaFacts } from '../shell';

export type QuarterTurn = 0 | 90 | 180 | 270;

export interface Size {
  w: number;
  h: number;
}

const isQuarter = (turn: number) => turn === 90 || turn === 270;

// The demuxer name libav gives every file of the MP4 family ("mov,mp4,m4a,3gp,3g2,mj2").
const turnsByItself = (container: string) => container.split(',').includes('mov');

/**
 * Degrees clockwise the page itself must still turn the element's picture: the file's rotation
 * less what the engine already applied. A quarter turn shows in the element's size (the stored
 * picture's size unchanged means unturned); a half turn does not, and is left to the engine for
 * the containers it was seen to turn.
 */
export function unturned(facts: MediaFacts | null, shown: Size | null): QuarterTurn {
  const rotation = facts?.rotation ?? 0;
  if (rotation === 0 || !facts) return 0;
  if (rotation === 180) return turnsByItself(facts.container) ? 0 : 180;
  const stream = facts.streams.find((s) => s.kind === 'video' && !s.attachedPic);
  const stored = stream?.width && stream.height ? { w: stream.width, h: stream.height } : null;
  // A square picture or an element that knows no size yet tells nothing: trust the engine.
  if (!stored || !shown || stored.w === stored.h) return 0;
  return shown.w === stored.w && shown.h === stored.h ? rotation : 0;
}

/** The upright picture's size for the element's reported size and the page's own turn. */
export function uprightSize(shown: Size, turn: QuarterTurn): Size {
  return isQuarter(turn) ? { w: shown.h, h: shown.w } : shown;
}

export interface ElementTurn {
  /** CSS transform functions to append after the user's own (applied to the picture first). */
  transform: string | null;
  /**
   * Whether the element's box must be laid out with its width and height swapped, so that the
   * picture fitted into it fits its container once turned a quarter.
   */
  swapBox: boolean;
}

/** What the video element needs beyond the user's adjustments to show the picture upright. */
export function elementTurn(turn: QuarterTurn): ElementTurn {
  return turn === 0
    ? { transform: null, swapBox: false }
    : { transform: `rotate(${turn}deg)`, swapBox: isQuarter(turn) };
}

export interface CaptureGeometry {
  /** The canvas's size: the upright picture's. */
  width: number;
  height: number;
  /** Turn (radians, clockwise) about the canvas centre before drawing the frame centred. */
  angle: number;
}

/**
 * The canvas for an upright capture of an element reporting `shown`: draw the frame at its
 * reported size centred on the canvas after turning by `angle` about the centre.
 */
export function captureGeometry(shown: Size, turn: QuarterTurn): CaptureGeometry {
  const size = uprightSize(shown, turn);
  return { width: size.w, height: size.h, angle: (turn * Math.PI) / 180 };
}

/** Draws `source` (reporting `shown`) upright onto `g`, whose canvas has `geometry`'s size. */
export function drawUpright(
  g: CanvasRenderingContext2D,
  source: CanvasImageSource,
  shown: Size,
  geometry: CaptureGeometry,
  scale = 1,
): void {
  if (geometry.angle === 0) {
    g.drawImage(source, 0, 0, shown.w * scale, shown.h * scale);
    return;
  }
  g.save();
  g.translate((geometry.width * scale) / 2, (geometry.height * scale) / 2);
  g.rotate(geometry.angle);
  g.drawImage(
    source,
    (-shown.w * scale) / 2,
    (-shown.h * scale) / 2,
    shown.w * scale,
    shown.h * scale,
  );
  g.restore();
}
