import { describe, expect, it } from 'vitest';
import type { MediaFacts } from '../shell';
import { captureGeometry, drawUpright, elementTurn, unturned, uprightSize } from './upright';
import type { QuarterTurn, Size } from './upright';

const MP4 = 'mov,mp4,m4a,3gp,3g2,mj2';

function facts(rotation: QuarterTurn, stored: Size | null, container = MP4): MediaFacts {
  return {
    duration: 4,
    container,
    containerName: '',
    bitRate: null,
    rotation,
    chapters: [],
    streams: [
      // Cover art first: only the picture that plays counts.
      { kind: 'video', attachedPic: true, width: 500, height: 500 },
      { kind: 'video', attachedPic: false, width: stored?.w ?? null, height: stored?.h ?? null },
    ] as MediaFacts['streams'],
  };
}

const wide = { w: 640, h: 360 };
const tall = { w: 360, h: 640 };

describe('unturned', () => {
  it.each([
    ['no rotation', facts(0, wide), wide, 0],
    ['no facts', null, wide, 0],
    // The element reports the turned size: the engine did it.
    ['a quarter the engine turned', facts(90, wide), tall, 0],
    ['three quarters the engine turned', facts(270, wide), tall, 0],
    // The element reports the stored size: the page turns it.
    ['a quarter left unturned', facts(90, wide), wide, 90],
    ['three quarters left unturned', facts(270, wide), wide, 270],
    ['a quarter of a square picture', facts(90, { w: 480, h: 480 }), { w: 480, h: 480 }, 0],
    ['an element without a size yet', facts(90, wide), null, 0],
    ['a stream without a size', facts(90, null), wide, 0],
    ['a half turn in an MP4', facts(180, wide), wide, 0],
    ['a half turn elsewhere', facts(180, wide, 'matroska,webm'), wide, 180],
  ] as const)('%s', (_, f, shown, turn) => {
    expect(unturned(f, shown)).toBe(turn);
  });
});

describe('uprightSize and elementTurn', () => {
  it.each([
    [0, wide, null, false],
    [90, tall, 'rotate(90deg)', true],
    [180, wide, 'rotate(180deg)', false],
    [270, tall, 'rotate(270deg)', true],
  ] as const)('a page turn of %i', (turn, size, transform, swapBox) => {
    expect(uprightSize(wide, turn)).toEqual(size);
    expect(elementTurn(turn)).toEqual({ transform, swapBox });
  });
});

/** A 2D context that only follows translate, rotate and the corners drawImage covers. */
function tracingContext() {
  let m = [1, 0, 0, 1, 0, 0]; // a, b, c, d, e, f as in a canvas matrix
  const stack: number[][] = [];
  const apply = (x: number, y: number) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
  const corners: Record<string, number[]> = {};
  const g = {
    save: () => stack.push([...m]),
    restore: () => (m = stack.pop()!),
    translate: (x: number, y: number) => {
      m = [m[0], m[1], m[2], m[3], ...apply(x, y)];
    },
    rotate: (a: number) => {
      const [c, s] = [Math.cos(a), Math.sin(a)];
      m = [
        m[0] * c + m[2] * s,
        m[1] * c + m[3] * s,
        -m[0] * s + m[2] * c,
        -m[1] * s + m[3] * c,
        m[4],
        m[5],
      ];
    },
    drawImage: (_: unknown, x: number, y: number, w: number, h: number) => {
      const round = (p: number[]) => p.map((v) => Math.round(v) || 0);
      corners.topLeft = round(apply(x, y));
      corners.topRight = round(apply(x + w, y));
      corners.bottomLeft = round(apply(x, y + h));
    },
  };
  return { g: g as unknown as CanvasRenderingContext2D, corners };
}

describe('captures', () => {
  // Where the stored picture's corners land on the canvas: a clockwise quarter turn takes the
  // top-left corner to the top-right.
  it.each([
    [0, 640, 360, { topLeft: [0, 0], topRight: [640, 0], bottomLeft: [0, 360] }],
    [90, 360, 640, { topLeft: [360, 0], topRight: [360, 640], bottomLeft: [0, 0] }],
    [180, 640, 360, { topLeft: [640, 360], topRight: [0, 360], bottomLeft: [640, 0] }],
    [270, 360, 640, { topLeft: [0, 640], topRight: [0, 0], bottomLeft: [360, 640] }],
  ] as const)('a page turn of %i', (turn, width, height, corners) => {
    const geometry = captureGeometry(wide, turn);
    expect([geometry.width, geometry.height]).toEqual([width, height]);
    const traced = tracingContext();
    drawUpright(traced.g, {} as CanvasImageSource, wide, geometry);
    expect(traced.corners).toEqual(corners);
  });

  it('draws at a scale for a smaller canvas', () => {
    const traced = tracingContext();
    drawUpright(traced.g, {} as CanvasImageSource, wide, captureGeometry(wide, 90), 0.5);
    expect(traced.corners).toEqual({ topLeft: [180, 0], topRight: [180, 320], bottomLeft: [0, 0] });
  });
});
