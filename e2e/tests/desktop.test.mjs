// The program as the desktop meets it: installed under a prefix, made the default for video
// types in a private session, and opened from the file manager (gio open) while it is not running
// and again while it is.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import {
  BINARY,
  attach,
  freePort,
  homeEnv,
  makeHome,
  programPids,
  sessionBus,
  sleep,
  windowsNamed,
} from '../lib/program.mjs';

const APP_ID = 'com.quillmark.orvena-player';
const BUILD = process.env.ORVENA_BUILD_DIR ?? path.dirname(BINARY);
const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

// `gio open`, which returns once it has started (or handed over to) the handler.
function gioOpen(file, env) {
  return new Promise((resolve, reject) => {
    const child = spawn('gio', ['open', file], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => (err += d));
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`gio open: ${err}`))));
  });
}

async function until(check, what, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const v = await check();
    if (v) return v;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

test('opened from the file manager: the first file starts the program, the next joins its window', async () => {
  const home = makeHome();
  const prefix = path.join(home, 'prefix');
  execFileSync('cmake', ['--install', BUILD, '--prefix', prefix], { stdio: 'ignore' });
  const installed = path.join(prefix, 'bin/orvena');
  assert.ok(fs.existsSync(path.join(prefix, `share/applications/${APP_ID}.desktop`)));

  const bus = await sessionBus();
  const inspectorPort = await freePort();
  const env = {
    ...process.env,
    ...homeEnv(home),
    PATH: `${path.join(prefix, 'bin')}:${process.env.PATH}`,
    XDG_DATA_DIRS: `${path.join(prefix, 'share')}:/usr/share`,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`,
  };
  delete env.XDG_CURRENT_DESKTOP;
  execFileSync('xdg-mime', ['default', `${APP_ID}.desktop`, 'video/mp4', 'video/x-matroska'], {
    env,
  });
  for (const type of ['video/mp4', 'video/x-matroska']) {
    assert.equal(
      execFileSync('xdg-mime', ['query', 'default', type], { env, encoding: 'utf8' }).trim(),
      `${APP_ID}.desktop`,
    );
  }

  // Two folders, so that the first file's queue (its folder) does not already hold the second.
  for (const d of ['Films', 'Clips']) fs.mkdirSync(path.join(home, d));
  const first = makeVideo(path.join(home, 'Films', 'first.mkv'), { seconds: 20 });
  const other = makeVideo(path.join(home, 'Clips', 'other.mp4'), { seconds: 20 });

  let program;
  try {
    await gioOpen(first, env);
    const pids = await until(
      () => programPids(home, installed).length && programPids(home, installed),
      'the program',
    );
    program = await attach({ inspectorPort, home, env, binary: installed, stop: bus.stop });
    // Playing that file: the window is titled by it and the player's element, on a new source,
    // moves on.
    const playing = async (name, before = '') => {
      await until(() => windowsNamed(name).length, `a window titled ${name}`, 45000);
      return program.waitFor(
        `const v = ${VIDEO}; const src = v && v.getAttribute('src');
         return !!src && src !== arguments[0] && !v.paused && v.currentTime > 0.5 &&
           v.readyState >= 2 && src;`,
        45000,
        before,
      );
    };
    const firstSrc = await playing('first.mkv');
    // The desktop groups the window with its entry by class and shows the entry's icon for it.
    const entry = fs.readFileSync(
      path.join(prefix, `share/applications/${APP_ID}.desktop`),
      'utf8',
    );
    const wmClass = /^StartupWMClass=(.*)$/m.exec(entry)[1];
    const [win] = windowsNamed('first.mkv');
    const props = (name) => execFileSync('xprop', ['-id', win, name], { encoding: 'utf8' });
    assert.match(props('WM_CLASS'), new RegExp(`= "${wmClass}", "${wmClass}"`));
    assert.match(props('_NET_WM_ICON'), /Icon \(32 x 32\)/);
    // The later launch hands the file over and ends; no second window, the same process plays it.
    await gioOpen(other, { ...env, WEBKIT_INSPECTOR_SERVER: '' });
    await playing('other.mp4', firstSrc);
    await until(() => programPids(home, installed).length === 1, 'the later launch to end', 20000);
    assert.deepEqual(programPids(home, installed), pids);
    assert.equal(windowsNamed('first.mkv').length + windowsNamed('other.mp4').length, 1);
  } finally {
    if (program) {
      await program.quit();
    } else {
      for (const pid of programPids(home, installed)) process.kill(pid, 'SIGKILL');
      bus.stop();
    }
    fs.rmSync(home, { recursive: true, force: true });
  }
});
