import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BINARY, launch, sleep, windowsNamed } from '../lib/program.mjs';

const DRAG_SOURCE = path.join(path.dirname(BINARY), 'orvena_drag_source');
const xdo = (...args) => execFileSync('xdotool', args.map(String));

test('files dropped on the window reach the page as local paths', async () => {
  const program = await launch();
  const dir = fs.mkdtempSync(path.join(program.home, 'drop '));
  const files = [path.join(dir, 'clip one.mp4'), path.join(dir, 'Ép #2.srt')];
  for (const f of files) fs.writeFileSync(f, 'x');
  const source = spawn(DRAG_SOURCE, files, { stdio: 'ignore' });
  try {
    await program.waitFor(`return window.__orvena.invoke('shell:window').then(w => w.visible)`);
    await program.run(`window.__drops = [];
      for (const e of ['drag-enter', 'drag-leave', 'drag-drop'])
        window.__orvena.listen(e, (p) => window.__drops.push([e, p]));`);
    const end = Date.now() + 10000;
    while (!windowsNamed('drag-source', { visibleOnly: true }).length && Date.now() < end) await sleep(50);
    // Press on the source, move in small steps onto the program's window, release there.
    xdo('mousemove', 60, 60);
    xdo('mousedown', 1);
    for (let i = 1; i <= 20; i++) {
      xdo('mousemove', 60 + i * 30, 60 + i * 20);
      await sleep(30);
    }
    xdo('mousemove', 960, 540);
    await sleep(300);
    xdo('mouseup', 1);
    const drops = await program.waitFor(
      `return window.__drops.some(([e]) => e === 'drag-drop') && window.__drops`,
    );
    const names = drops.map(([e]) => e);
    assert.ok(names.includes('drag-enter'), names.join());
    const drop = drops.find(([e]) => e === 'drag-drop')[1];
    assert.deepEqual(drop.paths, files);
  } finally {
    source.kill();
    await program.quit();
  }
});
