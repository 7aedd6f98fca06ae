// Draws the application icon (512 x 512 RGBA PNG) from signed distance
// functions and writes it with zlib, so the image can be rebuilt from source:
//   node scripts/make-icon.mjs [out.png]
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const SIZE = 512;
const SS = 4; // supersamples per axis

const clamp01 = (v) => Math.min(1, Math.max(0, v));
const mix = (a, b, t) => a + (b - a) * t;

// Distance to a box of half-size (hx, hy) with corner radius r, centred at the origin.
function sdRoundBox(x, y, hx, hy, r) {
  const qx = Math.abs(x) - hx + r;
  const qy = Math.abs(y) - hy + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

// Distance to a convex polygon whose corners run clockwise on screen (y down).
function sdConvex(x, y, pts) {
  let inside = true;
  let best = Infinity;
  for (let i = 0; i < pts.length; i++) {
    const [ax, ay] = pts[i];
    const [bx, by] = pts[(i + 1) % pts.length];
    const ex = bx - ax;
    const ey = by - ay;
    const t = clamp01(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey));
    best = Math.min(best, Math.hypot(x - ax - ex * t, y - ay - ey * t));
    if (ex * (y - ay) - ey * (x - ax) > 0) inside = false;
  }
  return inside ? -best : best;
}

const C = SIZE / 2;
const TILE = 208; // half-size of the tile
const RING_R = 118;
const RING_W = 26;
const TRI_ROUND = 14;
// Play triangle, nudged right so it looks centred inside the ring.
const tri = [
  [C - 44 + TRI_ROUND, C - 70 + TRI_ROUND * 1.3],
  [C - 44 + TRI_ROUND, C + 70 - TRI_ROUND * 1.3],
  [C + 78 - TRI_ROUND * 1.6, C],
].map(([x, y]) => [x + 6, y]);
// Where the orbiting dot sits on the ring.
const DOT_ANGLE = -Math.PI / 4;
const DOT = [C + RING_R * Math.cos(DOT_ANGLE), C + RING_R * Math.sin(DOT_ANGLE)];
const DOT_R = 30;

const TOP = [67, 97, 238]; // deep blue
const BOTTOM = [0, 184, 212]; // cyan
const DOT_COLOR = [255, 196, 64];

/** Colour and coverage of one sample point, front to back. */
function sample(x, y) {
  const tile = sdRoundBox(x - C, y - C, TILE, TILE, 96);
  if (tile > 0) {
    // Soft shadow below the tile.
    const d = sdRoundBox(x - C, y - C - 10, TILE, TILE, 96);
    const a = 0.2 * Math.exp(-Math.max(d, 0) / 8);
    return [0, 0, 0, a];
  }
  const t = clamp01((x + y - (C - TILE) * 2) / (TILE * 4));
  let r = mix(TOP[0], BOTTOM[0], t);
  let g = mix(TOP[1], BOTTOM[1], t);
  let b = mix(TOP[2], BOTTOM[2], t);
  // A faint sheen on the upper half.
  const sheen = 0.1 * clamp01((C - y) / TILE);
  r = mix(r, 255, sheen);
  g = mix(g, 255, sheen);
  b = mix(b, 255, sheen);

  const dotGap = Math.hypot(x - DOT[0], y - DOT[1]) - DOT_R - 12;
  const ring = Math.abs(Math.hypot(x - C, y - C) - RING_R) - RING_W / 2;
  if (ring < 0 && dotGap > 0) return [255, 255, 255, 1];
  if (Math.hypot(x - DOT[0], y - DOT[1]) < DOT_R) return [...DOT_COLOR, 1];
  if (sdConvex(x, y, tri) - TRI_ROUND < 0) return [255, 255, 255, 1];
  return [r, g, b, 1];
}

export function renderIcon() {
  const rowLen = SIZE * 4 + 1;
  const raw = Buffer.alloc(rowLen * SIZE);
  for (let py = 0; py < SIZE; py++) {
    raw[py * rowLen] = 0; // filter: none
    for (let px = 0; px < SIZE; px++) {
      let ar = 0;
      let ag = 0;
      let ab = 0;
      let aa = 0;
      for (let sy = 0; sy < SS; sy++) {
        for (let sx = 0; sx < SS; sx++) {
          const [r, g, b, a] = sample(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS);
          ar += r * a;
          ag += g * a;
          ab += b * a;
          aa += a;
        }
      }
      const o = py * rowLen + 1 + px * 4;
      const n = SS * SS;
      raw[o] = aa ? Math.round(ar / aa) : 0;
      raw[o + 1] = aa ? Math.round(ag / aa) : 0;
      raw[o + 2] = aa ? Math.round(ab / aa) : 0;
      raw[o + 3] = Math.round((aa / n) * 255);
    }
  }
  return encodePng(raw);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function encodePng(raw) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(SIZE, 0);
  ihdr.writeUInt32BE(SIZE, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // colour type: RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out =
    process.argv[2] ?? fileURLToPath(new URL('../assets/public/icon.png', import.meta.url));
  writeFileSync(out, renderIcon());
  console.log(`wrote ${out}`);
}
