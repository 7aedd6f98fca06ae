import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { makeTurnedClip } from '../lib/media.mjs';
import { launch, sleep } from '../lib/program.mjs';
import { imagePixels } from '../lib/screen.mjs';

// Set UPRIGHT_SHOTS to a folder to keep screenshots of the player and the mini player.
const SHOTS = process.env.UPRIGHT_SHOTS;

// The pixels of an image file, or of the whole screen at half size, as { width, height, rgb }.
const pixels = (file) =>
  imagePixels(
    file ??
      execFileSync('import', ['-silent', '-window', 'root', '-resize', '50%', 'png:-'], {
        maxBuffer: 64 << 20,
      }),
  );

const isRed = (r, g, b) => r > 110 && g < 70 && b < 70;
const isGreen = (r, g, b) => g > 110 && r < 70 && b < 70;
const isGrey = (r, g, b) => r > 45 && r < 90 && Math.abs(r - g) < 8 && Math.abs(r - b) < 8;

// Where the clip's picture is in an image: the box around its grey and coloured pixels, and the
// centres of its red and green blocks, as fractions of that box.
function findPicture({ width, height, rgb }) {
  const box = { x0: width, y0: height, x1: -1, y1: -1 };
  const sums = { red: [0, 0, 0], green: [0, 0, 0] };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3;
      const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
      const kind = isRed(r, g, b)
        ? 'red'
        : isGreen(r, g, b)
          ? 'green'
          : isGrey(r, g, b)
            ? 'grey'
            : null;
      if (!kind) continue;
      box.x0 = Math.min(box.x0, x);
      box.y0 = Math.min(box.y0, y);
      box.x1 = Math.max(box.x1, x);
      box.y1 = Math.max(box.y1, y);
      if (kind !== 'grey') {
        sums[kind][0] += x;
        sums[kind][1] += y;
        sums[kind][2] += 1;
      }
    }
  }
  const w = box.x1 - box.x0 + 1;
  const h = box.y1 - box.y0 + 1;
  const centre = ([sx, sy, n]) =>
    n ? [+((sx / n - box.x0) / w).toFixed(2), +((sy / n - box.y0) / h).toFixed(2)] : null;
  return { w, h, red: centre(sums.red), green: centre(sums.green) };
}

// Upright, the red block's centre is at (1/6, 1/8) of the picture and the green one's at (5/6, 1/8).
function assertUpright(found, what) {
  assert.ok(found.red && found.green, `${what}: both blocks show (${JSON.stringify(found)})`);
  const near = (a, b) => Math.abs(a - b) < 0.06;
  assert.ok(
    near(found.red[0], 1 / 6) && near(found.red[1], 1 / 8),
    `${what}: red block top left (${JSON.stringify(found)})`,
  );
  assert.ok(
    near(found.green[0], 5 / 6) && near(found.green[1], 1 / 8),
    `${what}: green block top right (${JSON.stringify(found)})`,
  );
  assert.ok(
    Math.abs(found.w / found.h - 360 / 640) < 0.03,
    `${what}: portrait (${found.w}x${found.h})`,
  );
}

async function key(program, k) {
  await program.driver.actions().sendKeys(k).perform();
}

function shot(name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync('import', ['-silent', '-window', 'root', path.join(SHOTS, `${name}.png`)]);
}

// The screen's picture once `ok` holds for it (the player's bars darken its edges for the first
// moments), or the last one seen after 10 s.
async function screenPicture(ok) {
  const end = Date.now() + 10000;
  let found;
  do {
    found = findPicture(pixels());
    if (ok(found)) return found;
    await sleep(300);
  } while (Date.now() < end);
  return found;
}

const passes = (check) => (found) => {
  try {
    check(found);
    return true;
  } catch {
    return false;
  }
};

test('phone videos turned a quarter, a half and three quarters show upright', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-upright-'));
  const turns = [90, 180, 270];
  // Siblings in one folder, so the queue steps through them in this order.
  // The quarter turn is recorded as a phone records it (HEVC and AAC), the others as H.264.
  const clips = turns.map((r) =>
    makeTurnedClip(path.join(dir, `Phone ${r}.mp4`), r, { phone: r === 90 }),
  );
  const program = await launch({ args: [clips[0]] });
  const pictures = path.join(program.home, 'Pictures/Orvena');
  try {
    for (const [n, turn] of turns.entries()) {
      const name = path.basename(clips[n]);
      const facts = await program.invoke('media_facts', { path: clips[n] });
      assert.equal(facts.rotation, turn, `${name} carries its turn`);
      await program.waitFor(
        `const v = document.querySelector('[data-testid="player-video"]');
         const screen = document.querySelector('[data-testid="player-screen"]');
         return v && screen && screen.textContent.includes(arguments[0]) && v.readyState >= 2
           && v.currentTime > 0.3 && getComputedStyle(v).opacity === '1'`,
        30000,
        name,
      );
      const size = await program.run(
        `const v = document.querySelector('[data-testid="player-video"]'); return [v.videoWidth, v.videoHeight]`,
      );
      assert.deepEqual(size, [360, 640], `${name}: the element reports the upright size`);

      assertUpright(await screenPicture(passes(assertUpright)), `${name} on screen`);
      shot(`player-${turn}`);

      // The program's own screenshot, at the upright size.
      await key(program, 's');
      let file;
      for (let i = 0; i < 100 && !file; i++) {
        file = fs.existsSync(pictures)
          ? fs.readdirSync(pictures).find((f) => f.startsWith(`Phone ${turn}`))
          : undefined;
        if (!file) await sleep(100);
      }
      assert.ok(file, `${name}: a screenshot was saved`);
      const saved = pixels(path.join(pictures, file));
      assert.deepEqual([saved.width, saved.height], [360, 640], `${name}: screenshot size`);
      assertUpright(findPicture(saved), `${name} screenshot`);

      if (turn === 90) {
        // The user's own quarter turn goes on top of the file's: the top edge comes to the right.
        await key(program, 'r');
        const turnedRight = (found) => {
          assert.ok(found.red && found.green, JSON.stringify(found));
          assert.ok(
            found.red[0] > 0.75 && found.green[0] > 0.75,
            `right: ${JSON.stringify(found)}`,
          );
          assert.ok(found.red[1] < found.green[1], `red above green: ${JSON.stringify(found)}`);
        };
        turnedRight(await screenPicture(passes(turnedRight)));
        shot('player-90-user-turn');
        for (let i = 0; i < 3; i++) await key(program, 'r');
      }
      if (n < turns.length - 1) {
        await program.driver.actions().keyDown(Key.SHIFT).sendKeys('n').keyUp(Key.SHIFT).perform();
      }
    }

    // The mini player takes the portrait video's shape, picture upright inside it.
    await key(program, 't');
    await program.waitWindow((w) => w.width === 270 && w.height === 480 && w.alwaysOnTop);
    assertUpright(await screenPicture(passes(assertUpright)), 'mini player');
    shot('mini');
    await key(program, 't');
    await program.waitWindow((w) => w.width === 1280 && w.height === 780 && !w.alwaysOnTop);
  } finally {
    await program.quit();
  }
});
