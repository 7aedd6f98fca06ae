import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BINARY, dataFolder, launch, makeHome, savedPlacement, sleep } from '../lib/program.mjs';

const windowJson = (home) => path.join(dataFolder(home), 'window.json');

const shown = (program) => program.waitWindow((w) => w.visible);

// Closes through the page's close operation and waits for the process to write and go.
async function closeWindow(program) {
  await program.call('shell:close').catch(() => {});
  await program.waitExit().finally(() => program.quit());
}

test('the window reopens where it was left, and maximised when it was closed maximised', async () => {
  const home = makeHome();
  let p = await launch({ home });
  await shown(p);
  await p.invoke('shell:set_size', { width: 1000, height: 640 });
  await p.invoke('shell:set_position', { x: 100, y: 120 });
  await p.waitWindow((w) => w.width === 1000 && w.x === 100 && w.y === 120);
  // The flusher writes within 500 ms.
  const first = await savedPlacement(home, (s) => s.x === 100 && s.y === 120);
  assert.deepEqual(JSON.parse(first), { width: 1000, height: 640, x: 100, y: 120, maximized: false });
  await closeWindow(p);

  p = await launch({ home });
  await shown(p);
  let w = await p.waitWindow((x) => x.x === 100 && x.y === 120);
  assert.deepEqual([w.width, w.height, w.x, w.y, w.maximized], [1000, 640, 100, 120, false]);
  await p.invoke('shell:maximize');
  await p.waitWindow((x) => x.maximized);
  await closeWindow(p);
  const saved = await savedPlacement(home, (s) => s.maximized);
  assert.equal(saved, '{"width":1000,"height":640,"x":100,"y":120,"maximized":true}');

  p = await launch({ home });
  await shown(p);
  w = await p.waitWindow((x) => x.maximized);
  assert.equal(w.maximized, true);
  await p.invoke('shell:unmaximize');
  w = await p.waitWindow((x) => !x.maximized && x.width === 1000);
  assert.deepEqual([w.width, w.height], [1000, 640]);
  await p.quit();
});

// An X window manager maximises in two steps: it moves the window to the screen's corner, then
// sets the maximised state, which on a busy machine can come tens of milliseconds later. Asked
// for 40 ms apart here, the two reach the host the same way; the placement kept under the
// maximised flag must be the one from before.
test('a maximise that first moves the window to the corner keeps the normal placement', async () => {
  const home = makeHome();
  const p = await launch({ home });
  try {
    await shown(p);
    await p.invoke('shell:set_size', { width: 1000, height: 640 });
    for (const x of [100, 140, 180]) {
      await p.invoke('shell:unmaximize');
      await p.waitWindow((w) => !w.maximized);
      await p.invoke('shell:set_position', { x, y: 120 });
      await savedPlacement(home, (s) => s.x === x && s.y === 120 && !s.maximized);
      await p.run(
        `window.__orvena.invoke('shell:set_position', { x: 0, y: 0 });
         setTimeout(() => window.__orvena.invoke('shell:maximize'), 40);`,
      );
      await p.waitWindow((w) => w.maximized);
      await savedPlacement(home, (s) => s.maximized);
      await sleep(1000); // what the flusher writes last
      const saved = fs.readFileSync(windowJson(home), 'utf8');
      assert.equal(saved, `{"width":1000,"height":640,"x":${x},"y":120,"maximized":true}`);
    }
  } finally {
    await p.quit();
  }
});

test('start mode "maximized" opens the window maximised over the saved bounds', async () => {
  const home = makeHome();
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(path.join(dataFolder(home), 'prefs.json'), '{"start_mode":"maximized"}');
  fs.writeFileSync(windowJson(home), '{"width":900,"height":600,"x":50,"y":60,"maximized":false}');
  const p = await launch({ home });
  try {
    await shown(p);
    const w = await p.waitWindow((x) => x.maximized);
    assert.equal(w.maximized, true);
  } finally {
    await p.quit();
  }
});

test('a later launch hands its paths to the running window and exits at once', async () => {
  const home = makeHome();
  fs.writeFileSync(path.join(home, 'clip.mp4'), 'x');
  const p = await launch({ home, cwd: home });
  try {
    await shown(p);
    await p.run(`window.__opened = [];
      window.__orvena.listen('open-paths', (paths) => window.__opened.push(paths));`);
    await p.invoke('shell:minimize');
    await p.waitWindow((w) => w.minimized);

    const elsewhere = fs.mkdtempSync(path.join(home, 'other-'));
    fs.writeFileSync(path.join(elsewhere, 'clip.mp4'), 'x');
    fs.writeFileSync(path.join(home, 'only-here.mp4'), 'x');
    const second = (args) =>
      new Promise((resolve) => {
        const t0 = Date.now();
        const child = spawn(BINARY, args, {
          cwd: elsewhere,
          env: { ...p.env, WEBKIT_INSPECTOR_SERVER: '' },
          stdio: 'ignore',
        });
        child.on('exit', (code) => resolve({ code, ms: Date.now() - t0 }));
      });
    // Relative to the later launch's working directory, not the running instance's (home): a
    // name found only in home is not the file that launch meant.
    const r = await second(['clip.mp4', '--flag', 'missing.mp4', 'only-here.mp4']);
    assert.equal(r.code, 0);
    // It hands over and ends instead of staying up; the bound only catches a hang.
    assert.ok(r.ms < 20000, `second launch took ${r.ms} ms`);
    const opened = await p.waitFor(`return window.__opened.length && window.__opened`);
    assert.deepEqual(opened, [[path.join(elsewhere, 'clip.mp4')]]);
    const w = await p.waitWindow((x) => !x.minimized && x.visible);
    assert.equal(w.minimized, false);

    const r2 = await second([]);
    assert.equal(r2.code, 0);
    await sleep(500);
    assert.deepEqual(await p.run('return window.__opened'), [[path.join(elsewhere, 'clip.mp4')]]);
  } finally {
    await p.quit();
  }
});
