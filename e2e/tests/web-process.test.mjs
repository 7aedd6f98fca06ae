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
// watched from outside: it opens the launch video again, which rewrites the document.
test('a killed web process: the page comes back with its library and history', async () => {
  const home = makeHome();
  fs.mkdirSync(dataFolder(home), { recursive: true });
  const first = videoFile(earlier);
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({
      v: 2,
      library: [first],
      recents: [
        { path: earlier, name: first.name, size: first.size, at: Date.now() - 6e4, dur: 2 },
      ],
    }),
  );
  const program = await launch({ home, args: [clip] });
  try {
    await program.waitFor(`const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 1;`);
    await until(() => readState(home)?.recents?.some((r) => r.path === clip), 15000, 'history');
    const [web] = webProcesses(home);
    assert.ok(web, 'the web process is found below the program');
    const killedAt = Date.now();
    process.kill(web, 'SIGKILL');

    const doc = await until(
      () => {
        const d = readState(home);
        return d?.recents?.find((r) => r.path === clip)?.at > killedAt && d;
      },
      15000,
      'the page to open the video again',
    );
    const back = Date.now() - killedAt;
    console.log(`page back, video opened and saved ${back} ms after the web process was killed`);
    // The page writes its document 600 ms after the change; that wait is not part of coming back.
    assert.ok(back - 600 < 5000, `the page took ${back} ms to come back`);
    assert.ok(!webProcesses(home).includes(web));
    assert.ok(windowsNamed(path.basename(clip), { visibleOnly: true }).length > 0, 'window shown');
    assert.deepEqual(
      doc.library.map((f) => f.path),
      [earlier],
    );
    assert.deepEqual(doc.recents.map((r) => r.path).sort(), [clip, earlier].sort());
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
    let since = 0;
    for (let crash = 1; crash <= 3; crash++) {
      // Each page is killed once it has run: it has opened the video and saved its document.
      await until(
        () => readState(home)?.recents?.find((r) => r.path === clip)?.at > since,
        15000,
        `page ${crash}`,
      );
      const web = await until(
        () => webProcesses(home).find((pid) => !killed.includes(pid)),
        15000,
        `web process ${crash}`,
      );
      since = Date.now();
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
