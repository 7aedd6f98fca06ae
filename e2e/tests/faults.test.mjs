// The program under faults: closing right after a change, quick window-mode
// presses, a document it cannot read or that is damaged, and a hidden window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { dataFolder, launch, makeHome, programPids, sleep, windowsNamed } from '../lib/program.mjs';

const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-faults-'));
let clip;
before(() => {
  clip = makeVideo(path.join(media, 'Faults clip.mp4'), { seconds: 40 });
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;
// The page's key for a path on Linux: slashes turned round, letter case kept.
const pathKey = (p) => p.replace(/\//g, '\\');
const stateFile = (home) => path.join(dataFolder(home), 'state.json');

function writeState(home, text) {
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(stateFile(home), text);
}

const playingPast = (program, seconds, ms = 30000) =>
  program.waitFor(
    `const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > ${seconds} && v.currentTime;`,
    ms,
  );

// The page's own key handling, as a key press reaches it.
const press = (program, ...keys) =>
  program.run(
    `for (const key of arguments[0]) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));`,
    keys,
  );

/** What the window manager knows of the program's window: its size and whether it is kept above. */
function realWindow(title) {
  const [id] = windowsNamed(title);
  if (!id) return null;
  const geometry = execFileSync('xdotool', ['getwindowgeometry', id], {
    encoding: 'utf8',
  });
  const [, width, height] = geometry.match(/Geometry: (\d+)x(\d+)/);
  const state = execFileSync('xprop', ['-id', id, '_NET_WM_STATE'], {
    encoding: 'utf8',
  });
  return {
    width: Number(width),
    height: Number(height),
    above: state.includes('_NET_WM_STATE_ABOVE'),
  };
}

async function closeAndWait(program) {
  await program.call('shell:close').catch(() => {});
  await program.waitExit().finally(() => program.quit());
}

// The window's close button, and the ways a session ends under a running program: a service
// manager's SIGTERM, a closed terminal's SIGHUP, Ctrl+C.
for (const how of ['close', 'SIGTERM', 'SIGHUP', 'SIGINT']) {
  test(`a pause and a bookmark made just before ${how === 'close' ? 'closing' : how} are in state.json`, async () => {
    const home = makeHome();
    const program = await launch({ home, args: [clip] });
    try {
      await playingPast(program, 4);
      // Pause, bookmark and close in one go: well within the 600 ms the usual save waits.
      const at = await program.run(
        `for (const key of [' ', 'b']) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
        const at = ${VIDEO}.currentTime;
        if (arguments[0]) window.__orvena.invoke('shell:close').catch(() => {});
        return at;`,
        how === 'close',
      );
      if (how !== 'close') {
        const pids = programPids(home);
        assert.equal(pids.length, 1, `one program process: ${pids}`);
        process.kill(pids[0], how);
      }
      await program.waitExit();
      const doc = JSON.parse(fs.readFileSync(stateFile(home), 'utf8'));
      const key = pathKey(clip);
      assert.ok(Math.abs(doc.progress[key]?.pos - at) < 0.5, JSON.stringify(doc.progress));
      assert.deepEqual(doc.bookmarks[key], [Math.floor(at)]);
      // The placement is still recorded on the way out.
      assert.ok(fs.existsSync(path.join(dataFolder(home), 'window.json')));
    } finally {
      await program.quit();
    }
  });
}

test('a page that does not answer the close request is closed after two seconds', async () => {
  const program = await launch();
  try {
    await program.waitWindow((w) => w.visible);
    // Asks to close, then hangs for 6 s: the request reaches a page that cannot answer.
    const started = Date.now();
    await program
      .run(
        `
      window.__orvena.invoke('shell:close').catch(() => {});
      setTimeout(() => { for (const end = Date.now() + 6000; Date.now() < end; ); }, 0);`,
      )
      .catch(() => {}); // the answer itself may be caught in the hang
    await program.waitExit(10000);
    const took = Date.now() - started;
    assert.ok(took >= 1900 && took < 5500, `closed after ${took} ms`);
  } finally {
    await program.quit();
  }
});

for (const keys of [
  ['t', 't'],
  ['t', 'F11'],
]) {
  test(`${keys.join(' then ')} pressed at once: the window, the store and window.json agree`, async () => {
    const home = makeHome();
    const program = await launch({ home, args: [clip] });
    try {
      await playingPast(program, 1);
      await program.waitWindow((w) => w.visible && w.width === 1280);
      await press(program, ...keys);
      const mode = keys[1] === 'F11' ? 'fullscreen' : 'normal';
      await program.waitFor(
        `return document.querySelector('[data-testid="player-screen"]').dataset.mode === '${mode}'`,
      );
      const shell = await program.waitWindow((w) =>
        mode === 'fullscreen'
          ? w.fullscreen
          : w.width === 1280 && w.height === 780 && !w.fullscreen,
      );
      assert.equal(shell.alwaysOnTop, false);
      // The window manager's view of the window, once it has carried out every request.
      const settled = (w) =>
        w &&
        !w.above &&
        (mode === 'normal' ? w.width === 1280 && w.height === 780 : w.width >= 1280);
      let real;
      for (const end = Date.now() + 10000; Date.now() < end && !settled(real); await sleep(100)) {
        real = realWindow('Faults clip.mp4');
      }
      assert.ok(settled(real), `the real window: ${JSON.stringify(real)}`);
      assert.equal(
        await program.run(
          `return document.querySelector('[data-testid="player-screen"]').dataset.mode`,
        ),
        mode,
      );
      if (mode === 'fullscreen') {
        await press(program, 'F11');
        await program.waitWindow((w) => !w.fullscreen && w.width === 1280);
        // The placement is recorded again 700 ms after the last mode was left.
        await sleep(1000);
      }
      await closeAndWait(program);
      const placement = JSON.parse(
        fs.readFileSync(path.join(dataFolder(home), 'window.json'), 'utf8'),
      );
      assert.notDeepEqual([placement.width, placement.height], [480, 270]);
      assert.deepEqual([placement.width, placement.height], [1280, 780]);
    } finally {
      await program.quit();
    }
  });
}

test('state.json that is not UTF-8 is kept byte for byte beside a fresh one', async () => {
  const home = makeHome();
  const bytes = Buffer.from('{"v":2,"settings":{"volume":0.5},"x":"\xff\xfe"}', 'latin1');
  writeState(home, bytes);
  const program = await launch({ home, args: [clip] });
  try {
    await playingPast(program, 1);
    await press(program, 'ArrowDown');
    await closeAndWait(program);
  } finally {
    await program.quit();
  }
  const names = fs.readdirSync(dataFolder(home));
  const aside = names.filter((n) => n !== 'state.json' && n.startsWith('state'));
  assert.equal(aside.length, 1, `kept under a new name: ${names}`);
  assert.deepEqual(fs.readFileSync(path.join(dataFolder(home), aside[0])), bytes);
  // The run started clean and saved its own change.
  assert.equal(JSON.parse(fs.readFileSync(stateFile(home), 'utf8')).settings.volume, 0.75);
});

test('a state.json that cannot be read is left as it was after a run that changed settings', async () => {
  const home = makeHome();
  fs.mkdirSync(dataFolder(home), { recursive: true });
  // A link to itself: it exists, yet no run can read it.
  fs.symlinkSync('state.json', stateFile(home));
  const program = await launch({ home, args: [clip] });
  try {
    await playingPast(program, 1);
    // Closing writes at once whatever this run would ever save.
    await press(program, 'ArrowDown', 'm', 'b');
    await closeAndWait(program);
  } finally {
    await program.quit();
  }
  assert.equal(fs.readlinkSync(stateFile(home)), 'state.json');
  assert.deepEqual(
    fs.readdirSync(dataFolder(home)).filter((n) => n.startsWith('state')),
    ['state.json'],
  );
});

test('a damaged document still starts the program and plays a video', async () => {
  const home = makeHome();
  writeState(
    home,
    JSON.stringify({
      v: 2,
      settings: {
        volume: 'loud',
        sub: 4,
        libraryFolders: [null, 7],
        language: ['en'],
        seekStep: {},
      },
      recents: [null, 5, { path: 3 }, { path: clip, name: 'x', size: 1, at: 1, dur: 'long' }],
      progress: { [pathKey(clip)]: { pos: 'x' }, other: null },
      bookmarks: { [pathKey(clip)]: 12, other: [1, 'two'] },
      library: [null, { path: clip }, 'x'],
      thumbs: { [pathKey(clip)]: [], other: { thumb: 1 } },
    }),
  );
  const program = await launch({ home, args: [clip] });
  try {
    await playingPast(program, 1.5);
    assert.equal(await program.run(`return ${VIDEO}.error`), null);
    await press(program, 'b');
    await closeAndWait(program);
  } finally {
    await program.quit();
  }
  const saved = JSON.parse(fs.readFileSync(stateFile(home), 'utf8'));
  assert.equal(saved.recents.length, 1);
  assert.equal(saved.recents[0].path, clip);
  assert.equal(saved.settings.volume, 0.8);
  assert.equal(saved.bookmarks[pathKey(clip)].length, 1);
});

test('a minimised window keeps looping between A and B', async () => {
  const program = await launch({ args: [clip] });
  try {
    // The loop point is the time at the press; read in the same turn, before the loop acts.
    const setPoint = () =>
      program.run(`const t = ${VIDEO}.currentTime;
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
        return t;`);
    await playingPast(program, 1);
    const a = await setPoint();
    await playingPast(program, a + 2);
    const b = await setPoint();
    // Asked again while the window manager has not carried it out (it may be busy).
    for (const end = Date.now() + 20000; Date.now() < end; await sleep(500)) {
      await program.invoke('shell:minimize');
      if ((await program.invoke('shell:window')).minimized) break;
    }
    await program.waitWindow((w) => w.minimized, 1000);
    // Long enough to pass B several times.
    const seen = [];
    for (const end = Date.now() + 8000; Date.now() < end; await sleep(150)) {
      seen.push(await program.run(`return ${VIDEO}.currentTime`));
    }
    assert.ok(Math.max(...seen) < b + 1, `played past B (${b}): ${seen.map((t) => t.toFixed(1))}`);
    assert.ok(Math.min(...seen.slice(5)) < a + 1, `never went back to A (${a})`);
    assert.equal(await program.run(`return ${VIDEO}.paused`), false);
  } finally {
    await program.quit();
  }
});

// Any local process can connect to the media server; one that opens a thousand idle connections
// must not take the descriptors the program needs to play the next video and save its state.
test('a flood of idle local connections leaves playback and saving working', async () => {
  const home = makeHome();
  const second = makeVideo(path.join(media, 'After the flood.mp4'), { seconds: 10 });
  const program = await launch({ home, args: [clip] });
  const sockets = [];
  try {
    await playingPast(program, 1);
    const first = await program.run(`return ${VIDEO}.currentSrc;`);
    // The limit a desktop session usually gives a program.
    const [pid] = programPids(home);
    execFileSync('prlimit', [`--pid=${pid}`, '--nofile=1024:1024']);
    const descriptors = () => fs.readdirSync(`/proc/${pid}/fd`).length;
    const before = descriptors();
    const { port } = new URL(first);
    for (let i = 0; i < 1100; i++) {
      const s = net.connect(Number(port), '127.0.0.1');
      s.on('error', () => {});
      sockets.push(s);
    }
    // The server takes them as fast as the system hands them over; give it the time it would
    // have in a flood that goes on.
    let most = before;
    for (const end = Date.now() + 8000; Date.now() < end; await sleep(250)) {
      most = Math.max(most, descriptors());
    }
    // A few dozen places at most, whatever the flood: the rest of the table stays the program's.
    assert.ok(most - before <= 80, `the flood took ${most - before} descriptors`);
    // The next video plays, and the document is saved.
    await program.run(`window.__orvenaEmit('open-paths', [arguments[0]]);`, second);
    await program.waitFor(
      `const v = ${VIDEO}; return !!v && v.currentSrc !== arguments[0] && !v.paused && v.currentTime > 1;`,
      30000,
      first,
    );
    const saved = await program.call('save_state', {
      data: fs.readFileSync(stateFile(home), 'utf8'),
    });
    assert.deepEqual(saved, { ok: true, value: null });
  } finally {
    for (const s of sockets) s.destroy();
    await program.quit();
  }
});
