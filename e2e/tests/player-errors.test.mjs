import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { launch, makeHome } from '../lib/program.mjs';
import { makeVideo } from '../lib/media.mjs';

test('a file that cannot be decoded shows the error panel, and "Skip to next" plays the next', async () => {
  const home = makeHome();
  const dir = path.join(home, 'Shows');
  fs.mkdirSync(dir);
  const broken = path.join(dir, 'A broken.mp4');
  fs.writeFileSync(broken, Buffer.alloc(64 * 1024, 0x5a)); // not a video at all
  makeVideo(path.join(dir, 'B good.mp4'), { seconds: 8 });
  const p = await launch({ home, args: [broken] });
  try {
    await p.waitFor(`return document.body.innerText.includes('This video can’t be played')`, 30000);
    await p.waitFor(`const b = [...document.querySelectorAll('button')]
      .find((x) => x.textContent.trim() === 'Skip to next');
      if (!b) return false; b.click(); return true;`);
    const playing = await p.waitFor(
      `const v = document.querySelector('video');
       return v && !v.paused && v.currentTime > 0.5 && decodeURIComponent(document.body.innerText).includes('B good.mp4') && v.currentTime;`,
      30000,
    );
    assert.ok(playing > 0.5);
    assert.ok(!(await p.run(`return document.body.innerText.includes('This video can’t be played')`)));
  } finally {
    await p.quit();
  }
});
