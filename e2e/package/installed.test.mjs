// The program as the Debian package installed it (run by scripts/test-package.sh, with
// ORVENA_BINARY=/usr/bin/orvena): found by the desktop's menu and file associations, and
// playing a video given to it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo } from '../lib/media.mjs';
import { BINARY, homeEnv, launch, makeHome, windowsNamed } from '../lib/program.mjs';

const APP_ID = 'com.quillmark.orvena-player';
const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

test('the installed package is on the menu, opens video files and plays one', async () => {
  assert.equal(BINARY, '/usr/bin/orvena');
  assert.match(execFileSync('dpkg', ['-S', BINARY], { encoding: 'utf8' }), /^orvena: /);

  const home = makeHome();
  const env = { ...process.env, ...homeEnv(home) };
  // The menu lists the entries GIO knows; the package's entry is one of them, for video/mp4.
  const apps = execFileSync('gio', ['mime', 'video/mp4'], { env, encoding: 'utf8' });
  assert.match(apps, new RegExp(`${APP_ID}\\.desktop`));

  const file = makeVideo(path.join(home, 'Videos', 'Installed.mp4'), { seconds: 10 });
  const program = await launch({ home, args: [file] });
  try {
    await program.waitFor(
      `const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 1 && v.readyState >= 2;`,
      45000,
    );
    assert.ok(windowsNamed('Installed.mp4').length > 0);
  } finally {
    await program.quit();
  }
});
