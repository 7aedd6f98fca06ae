// Drags files from a small source window onto the program's window with the real pointer,
// the way a file manager would; a desktop drag cannot be scripted otherwise.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { BINARY, sleep, windowsNamed } from './program.mjs';

const xdo = (...args) => execFileSync('xdotool', args.map(String));

async function dragOnce(to) {
  xdo('mousemove', 60, 60);
  await sleep(100);
  xdo('mousedown', 1);
  await sleep(100);
  for (let i = 1; i <= 20; i++) {
    xdo('mousemove', 60 + ((to.x - 60) * i) / 20, 60 + ((to.y - 60) * i) / 20);
    await sleep(40);
  }
  // The target answers motion over it before it accepts the drop.
  for (let i = 0; i < 5; i++) {
    xdo('mousemove', to.x + i, to.y + i);
    await sleep(80);
  }
  xdo('mouseup', 1);
}

// Drops `files` at `to` ({x, y} on the screen); `dropped()` resolves true once the page has
// seen the drop. Tries again when a busy machine lost the first drag.
export async function dropFiles(files, to, dropped) {
  const source = spawn(path.join(path.dirname(BINARY), 'orvena_drag_source'), files, { stdio: 'ignore' });
  try {
    const end = Date.now() + 10000;
    while (!windowsNamed('drag-source', { visibleOnly: true }).length && Date.now() < end) await sleep(50);
    await sleep(200);
    for (let attempt = 0; attempt < 3; attempt++) {
      await dragOnce(to);
      const until = Date.now() + 3000;
      while (Date.now() < until) {
        if (await dropped()) return true;
        await sleep(100);
      }
    }
    return false;
  } finally {
    source.kill();
  }
}
