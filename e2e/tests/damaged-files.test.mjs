// Files damaged the ways downloads, recordings and disks damage them, made here from ffmpeg's
// clips and opened in the running program as a file manager opens them. Each plays what it can
// or shows the error panel, the window keeps answering, and the next video opened plays. The
// table, with the time from opening to either outcome, is printed whatever the outcome.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { H264, clipFolder, ffmpeg, outcome, started } from '../lib/clips.mjs';
import { openInRunning } from '../lib/program.mjs';

const { place, makeClip, remove } = clipFolder('orvena-damaged-');
after(remove);

/** A copy of `from` damaged by `harm(bytes)`, which returns the bytes to write. */
function damaged(name, from, harm) {
  const file = place(name);
  fs.writeFileSync(file, harm(fs.readFileSync(from)));
  return file;
}

/** A repeatable stream of numbers, so that every run damages the same bytes. */
function numbers(seed) {
  let x = seed;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x;
  };
}

test('damaged files play what they can or show the error panel, and the next video still plays', async () => {
  // A download cut short keeps its index at the front (fast start) or never gets it at all.
  const fast = place('source-fast.mp4');
  ffmpeg([
    '-i',
    makeClip('source.mp4', { seconds: 10, video: H264 }),
    '-c',
    'copy',
    '-movflags',
    '+faststart',
    fast,
  ]);
  const indexLast = place('source-index-last.mp4');
  ffmpeg(['-i', fast, '-c', 'copy', indexLast]);
  const webm = makeClip('source.webm', {
    seconds: 10,
    video: ['-c:v', 'libvpx', '-deadline', 'realtime', '-b:v', '1M'],
    audio: ['-c:a', 'libopus'],
  });
  const half = (b) => b.subarray(0, Math.floor(b.length / 2));
  const cases = [
    // [file, what may happen]
    [damaged('cut-in-half.mp4', fast, half), ['plays']],
    [damaged('cut-in-half.webm', webm, half), ['plays']],
    [damaged('index-never-written.mp4', indexLast, half), ['error panel']],
    [
      damaged('bit-errors.webm', webm, (b) => {
        const next = numbers(11);
        const out = Buffer.from(b);
        for (let i = 0; i < 2000; i++) out[2000 + (next() % (out.length - 2000))] = next() % 256;
        return out;
      }),
      // The engine's demuxer gives up on it; the host's repaired copy plays.
      ['plays'],
    ],
    [
      damaged('zeroed-blocks.mp4', fast, (b) => {
        const out = Buffer.from(b);
        for (let at = Math.floor(b.length / 5); at < b.length; at += Math.floor(b.length / 5)) {
          out.fill(0, at, Math.min(b.length, at + 16384));
        }
        return out;
      }),
      ['plays', 'error panel'],
    ],
    [damaged('empty.mp4', fast, () => Buffer.alloc(0)), ['error panel']],
    [
      damaged('text.mkv', fast, () => Buffer.from('not a video at all\n'.repeat(500))),
      ['error panel'],
    ],
    [
      damaged('noise.mp4', fast, () => {
        const next = numbers(5);
        return Buffer.from(Array.from({ length: 300000 }, () => next() % 256));
      }),
      ['error panel'],
    ],
  ];
  const good = makeClip('good.mp4', { seconds: 6, video: H264 });
  const program = await started();
  const rows = [];
  try {
    for (const [file, allowed] of cases) {
      const name = path.basename(file);
      const t0 = Date.now();
      await openInRunning(program, file);
      const seen = await outcome(program, name, 30000);
      const after = Date.now() - t0;
      const answers = (await program.invoke('shell:window')).visible === true;
      const fault = !allowed.includes(seen)
        ? `${seen ?? 'still loading after 30 s'} (wanted ${allowed.join(' or ')})`
        : answers
          ? ''
          : 'the window stopped answering';
      rows.push({ name, seen, after, fault });
      // The queue still works: the next video opened plays.
      await openInRunning(program, good);
      const next = await outcome(program, 'good.mp4', 30000);
      if (next !== 'plays')
        rows.push({
          name: `good.mp4 after ${name}`,
          seen: next,
          fault: 'did not play',
        });
    }
  } finally {
    await program.quit();
    console.log('file                      outcome       ms from open  result');
    for (const r of rows) {
      console.log(
        `${r.name.padEnd(25)} ${String(r.seen).padEnd(13)} ${String(r.after ?? '').padEnd(13)} ${r.fault || 'ok'}`,
      );
    }
  }
  assert.deepEqual(
    rows.filter((r) => r.fault).map((r) => `${r.name}: ${r.fault}`),
    [],
  );
});
