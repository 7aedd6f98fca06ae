// Clips made with ffmpeg for the tables of codecs and damaged files, each alone in a folder of
// its own, and the two things those tables ask of the running program: a start on its home
// screen and the outcome of an open.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, sleep } from './program.mjs';

export const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;
const PANEL = 'This video can’t be played';
export const H264 = ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p'];

export function ffmpeg(args) {
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}

/** A temporary folder of clips (`remove` deletes it); each file gets a folder of its own. */
export function clipFolder(prefix) {
  const media = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  /** A path for `name` alone in a folder, so that no neighbour joins the queue. */
  const place = (name) => {
    const dir = path.join(media, name.replace(/\W/g, '_'));
    fs.mkdirSync(dir);
    return path.join(dir, name);
  };
  /** `seconds` of a moving test picture (and a tone unless `audio` is null). */
  const makeClip = (
    name,
    { size = '320x240', seconds = 3, video, audio = ['-c:a', 'aac'], rate = 25 },
  ) => {
    const file = place(name);
    ffmpeg([
      ...['-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=${rate}`],
      ...(audio ? ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'] : []),
      ...['-t', String(seconds), ...video, ...(audio ?? ['-an']), '-g', String(rate), file],
    ]);
    return file;
  };
  const remove = () => fs.rmSync(media, { recursive: true, force: true });
  return { place, makeClip, remove };
}

/** Polls the page until the player shows `name` playing or its error panel; null after `ms`. */
export async function outcome(program, name, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const r = await program
      .run(
        `const v = ${VIDEO};
         const title = document.body.innerText.includes(arguments[0]);
         if (!title) return null;
         if (document.body.innerText.includes(arguments[1])) return 'error panel';
         return v && !v.paused && v.currentTime > 0.3 && v.readyState >= 2 ? 'plays' : null;`,
        name,
        PANEL,
      )
      .catch(() => null);
    if (r) return r;
    await sleep(100);
  }
  return null;
}

/** A program on its home screen, listening for later launches (one sent earlier is lost). */
export async function started() {
  const program = await launch();
  await program.waitFor(`return !!document.querySelector('[data-testid="home-screen"]')`);
  return program;
}
