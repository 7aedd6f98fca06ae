import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { launch } from '../lib/program.mjs';
import { dropFiles } from '../lib/drag.mjs';

test('files dropped on the window reach the page as local paths', async () => {
  const program = await launch();
  const dir = fs.mkdtempSync(path.join(program.home, 'drop '));
  const files = [path.join(dir, 'clip one.mp4'), path.join(dir, 'Ép #2.srt')];
  for (const f of files) fs.writeFileSync(f, 'x');
  try {
    await program.waitWindow((w) => w.visible);
    await program.run(`window.__drops = [];
      for (const e of ['drag-enter', 'drag-leave', 'drag-drop'])
        window.__orvena.listen(e, (p) => window.__drops.push([e, p]));`);
    await dropFiles(files, { x: 960, y: 540 }, () =>
      program.run(`return window.__drops.some(([e]) => e === 'drag-drop')`),
    );
    const drops = await program.waitFor(
      `return window.__drops.some(([e]) => e === 'drag-drop') && window.__drops`,
    );
    const names = drops.map(([e]) => e);
    assert.ok(names.includes('drag-enter'), names.join());
    const drop = drops.find(([e]) => e === 'drag-drop')[1];
    assert.deepEqual(drop.paths, files);
  } finally {
    await program.quit();
  }
});
