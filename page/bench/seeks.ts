// How many seeks reach the video element when arrow presses arrive faster than
// it can seek. Run: cd page && npx vite-node bench/seeks.ts
import { PlaybackEngine } from '../core/engine/engine';
import { FakeVideo } from '../core/engine/fakeVideo';

const PRESSES = 50;
const STEP = 5;

function setup() {
  const engine = new PlaybackEngine();
  const video = new FakeVideo();
  video.duration = 3600;
  video.advanceTo(60);
  engine.attach(video.element);
  video.addEventListener('seeked', () => engine.onSeeked());
  return { engine, video };
}

/** Presses arrive in bursts; the element completes a seek after every `every` presses. */
function run(every: number) {
  const { engine, video } = setup();
  const started = performance.now();
  for (let i = 1; i <= PRESSES; i++) {
    engine.seekBy(STEP);
    if (i % every === 0 && video.seeking) video.finishSeek();
  }
  while (video.seeking) video.finishSeek();
  const ms = performance.now() - started;
  return { seeks: video.seeks.length, landed: video.currentTime, ms };
}

const rows: [string, number][] = [
  [`${PRESSES} presses during one seek`, PRESSES + 1],
  ['a seek completing every 10 presses', 10],
  ['a seek completing every 2 presses', 2],
  ['a seek completing after every press', 1],
];
const expected = 60 + PRESSES * STEP;
for (const [label, every] of rows) {
  const r = run(every);
  const ok = r.landed === expected ? 'ok' : `WRONG (expected ${expected})`;
  console.log(
    `${label.padEnd(38)} seeks issued: ${String(r.seeks).padStart(3)}   landed at ${r.landed} s ${ok}   ${(r.ms * 1000).toFixed(0)} µs`,
  );
}
