// The program when its web process dies: the page comes back with the user's data, and one that
// keeps dying ends in a native message instead of a blank window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { makeVideo } from '../lib/media.mjs';
import { dataFolder, launch, makeHome, programPids, sleep, windowsNamed } from '../lib/program.mjs';

const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-faults-'));
let earlier;
let clip;
before(() => {
  earlier = makeVideo(path.join(media, 'Earlier.mp4'), { seconds: 2 });
  clip = makeVideo(path.join(media, 'Crash clip.mp4'), { seconds: 30 });
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

// The engine's web processes started by the program for `home` (its direct children).
function webProcesses(home) {
  const [program] = programPids(home);
  if (!program) return [];
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (path.basename(fs.readlinkSync(`/proc/${pid}/exe`)) !== 'WebKitWebProcess') continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === program) found.push(Number(pid));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function videoFile(file) {
  const st = fs.statSync(file);
  return {
    path: file,
    name: path.basename(file),
    size: st.size,
    modified: Math.floor(st.mtimeMs / 1000),
    folder: path.dirname(file),
  };
}

function readState(home) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dataFolder(home), 'state.json'), 'utf8'));
  } catch {
    return null;
  }
}

/** Polls `check` (sync or async) until it gives something truthy; fails after `ms`. */
async function until(check, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await Promise.resolve()
      .then(check)
      .catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The automation session ends with the web process it drove, so the page that comes back is
// watched from outside: through the window, the keyboard and the document it saves.
const pressInWindow = (name, keys) => {
  const [id] = windowsNamed(name, { visibleOnly: true });
  if (!id) return false;
  try {
    execFileSync('xdotool', ['windowactivate', '--sync', id, 'key', '--clearmodifiers', keys], {
      stdio: 'ignore',
      timeout: 5000,
    });
    return true;
  } catch {
    return false;
  }
};

const openedSince = (home, file, since) =>
  readState(home)?.recents?.find((r) => r.path === file)?.at > since;

test('a killed web process: the page comes back without playing that video again, its queue kept', async () => {
  const home = makeHome();
  fs.mkdirSync(dataFolder(home), { recursive: true });
  const first = videoFile(earlier);
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({
      v: 2,
      library: [first],
      recents: [
        {
          path: earlier,
          name: first.name,
          size: first.size,
          at: Date.now() - 6e4,
          dur: 2,
        },
      ],
    }),
  );
  const program = await launch({ home, args: [clip] });
  try {
    await program.waitFor(`const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 1;`);
    await until(() => readState(home)?.recents?.some((r) => r.path === clip), 15000, 'history');
    // The queue is the launch file's folder: the crash clip, then Earlier.mp4.
    for (let crash = 1; crash <= 2; crash++) {
      const [web] = webProcesses(home);
      assert.ok(web, 'the web process is found below the program');
      const killedAt = Date.now();
      process.kill(web, 'SIGKILL');

      // The page that comes back holds the crash clip (its title is the window's) and plays
      // the next entry of the same queue when asked: Shift+N until it does.
      await until(
        () => webProcesses(home).some((pid) => pid !== web),
        15000,
        `a new web process after crash ${crash}`,
      );
      // The page takes a moment to come back; a key is pressed again only if it went unheard.
      let pressedAt = 0;
      await until(
        () => {
          if (Date.now() - pressedAt > 3000 && pressInWindow(path.basename(clip), 'shift+n')) {
            pressedAt = Date.now();
          }
          return openedSince(home, earlier, killedAt);
        },
        30000,
        `the next video of the queue after crash ${crash}`,
      );
      const back = Date.now() - killedAt;
      console.log(`crash ${crash}: next entry played and saved ${back} ms after the kill`);
      const doc = readState(home);
      assert.ok(!openedSince(home, clip, killedAt), 'the crash clip was not opened again');
      assert.deepEqual(
        doc.library.map((f) => f.path),
        [earlier],
      );
      assert.deepEqual(doc.recents.map((r) => r.path).sort(), [clip, earlier].sort());
      assert.equal(windowsNamed('failed to start Orvena').length, 0, 'no native message');
      if (crash === 2) break;
      // The user goes back to the clip that crashed (Shift+P), and it crashes again.
      const again = Date.now();
      await until(
        () => (pressInWindow(first.name, 'shift+p'), openedSince(home, clip, again)),
        20000,
        'the crash clip chosen again',
      );
      await sleep(1000);
    }
  } finally {
    await program.quit();
  }
});

test('a web process that keeps dying ends in the native message', async () => {
  const home = makeHome();
  const program = await launch({ home, args: [clip] });
  try {
    await program.waitFor(`const v = ${VIDEO}; return !!v && !v.paused;`);
    const killed = [];
    for (let crash = 1; crash <= 3; crash++) {
      const web = await until(
        () => webProcesses(home).find((pid) => !killed.includes(pid)),
        15000,
        `web process ${crash}`,
      );
      // Each page is given a moment to run before it is killed.
      if (crash > 1) await sleep(1000);
      process.kill(web, 'SIGKILL');
      killed.push(web);
    }
    await until(
      () => windowsNamed('failed to start Orvena', { visibleOnly: true }).length > 0,
      15000,
      'the native message',
    );
    // No fourth page is started behind the message.
    assert.deepEqual(webProcesses(home), []);
  } finally {
    await program.quit();
  }
});

test('local-file addresses: an image loads, a FIFO is refused without stalling the window', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-faults-files-'));
  const image = path.join(dir, 'thumb one.png');
  execFileSync('ffmpeg', [
    ...['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=64x36', '-frames:v', '1'],
    image,
  ]);
  const fifo = path.join(dir, 'pipe.png');
  execFileSync('mkfifo', [fifo]);
  const address = (p) => `orvena-file://localhost${pathToFileURL(p).pathname}`;
  const program = await launch();
  try {
    await program.waitFor(`return !!window.__orvena`);
    // A window whose event loop hangs in the FIFO never answers; fail soon rather than at the
    // end of the run.
    await program.driver.manage().setTimeouts({ script: 15000 });
    const load = (url) =>
      program.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const img = new Image();
         img.onload = () => done('loaded ' + img.naturalWidth);
         img.onerror = () => done('refused');
         img.src = arguments[0];`,
        url,
      );
    assert.equal(await load(address(fifo)), 'refused');
    assert.equal(await load(address(image)), 'loaded 64');
    // The window still answers at once: nothing was left blocking its event loop.
    assert.equal((await program.invoke('shell:window')).visible, true);
  } finally {
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
