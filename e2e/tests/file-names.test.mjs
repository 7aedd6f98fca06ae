// File names as users hand them over: a relative name typed in another folder while the program
// already runs, and a Latin-1 name from an old archive (bytes that are not UTF-8).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { makeVideo } from '../lib/media.mjs';
import { BINARY, clickText, launch, makeHome } from '../lib/program.mjs';

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;
const TITLE = `document.querySelector('[data-testid="player-top-bar"] h1')`;
const CARD = '[data-testid="library-card"]';

// A later launch of the program from a terminal in `cwd`; resolves once it has handed its
// arguments over and ended.
function laterLaunch(args, { cwd, env }) {
  const laterEnv = { ...env };
  delete laterEnv.WEBKIT_INSPECTOR_SERVER;
  return new Promise((resolve, reject) => {
    const child = spawn(BINARY, args, { cwd, env: laterEnv, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => (err += d));
    child.on('exit', (code) =>
      code === 0 ? resolve() : reject(new Error(`later launch ended with ${code}: ${err}`)),
    );
  });
}

const playing = (program) =>
  program.waitFor(
    `const v = ${VIDEO};
     return !!v && !!v.getAttribute('src') && !v.paused && v.currentTime > 0.5 && v.readyState >= 2`,
    45000,
  );

test('a relative name from a later launch in another folder opens the file in that folder', async () => {
  const home = makeHome();
  const elsewhere = path.join(home, 'Elsewhere');
  fs.mkdirSync(elsewhere);
  // The running instance's own folder (home) holds a shorter file of the same name, which is
  // the one a name resolved in the wrong folder would open.
  makeVideo(path.join(elsewhere, 'clip.mp4'), { seconds: 12 });
  makeVideo(path.join(home, 'clip.mp4'), { seconds: 4 });
  const program = await launch({ home, cwd: home });
  try {
    await program.waitFor(`return !!document.querySelector('[data-testid="home-screen"]')`);
    await laterLaunch(['clip.mp4', '--some-option'], { cwd: elsewhere, env: program.env });
    await playing(program);
    assert.equal(await program.run(`return ${TITLE}.textContent`), 'clip.mp4');
    assert.ok(Math.abs((await program.run(`return ${VIDEO}.duration`)) - 12) < 0.5);
  } finally {
    await program.quit();
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('a Latin-1 name opens from the command line, plays, resumes and stays in the library', async () => {
  const home = makeHome();
  const videos = path.join(home, 'Videos');
  // "café.mp4" written in Latin-1: é is the single byte 0xE9.
  const latin1 = Buffer.concat([
    Buffer.from(`${videos}/caf`),
    Buffer.from([0xe9, 0x2e]),
    Buffer.from('mp4'),
  ]);
  fs.renameSync(makeVideo(path.join(videos, 'made.mp4'), { seconds: 20 }), latin1);
  // WebDriver's JSON carries text only, so a small script puts the bytes on the command line.
  const starter = path.join(home, 'start.sh');
  fs.writeFileSync(
    starter,
    Buffer.concat([Buffer.from(`#!/bin/sh\nexec '${BINARY}' '`), latin1, Buffer.from(`' "$@"\n`)]),
    { mode: 0o755 },
  );
  const program = await launch({ home, starter });
  try {
    await playing(program);
    assert.equal(await program.run(`return ${TITLE}.textContent`), 'caf\uFFFD.mp4');

    // Stopped half way: the resume position and a thumbnail are kept for it.
    await program.run(`const v = ${VIDEO}; v.pause(); v.currentTime = 10;`);
    await program.waitFor(
      `const v = ${VIDEO}; return !v.seeking && Math.abs(v.currentTime - 10) < 0.5`,
    );
    await (
      await program.driver.findElement(
        By.css('[data-testid="player-top-bar"] button[aria-label="Back"]'),
      )
    ).click();
    await program.waitFor(
      `const imgs = [...document.querySelectorAll('[data-testid="continue-watching"] [data-testid="recent-card"] img')];
       return imgs.length === 1 && imgs[0].complete && imgs[0].naturalWidth > 0`,
      60000,
    );
    assert.match(
      await program.run(
        `return document.querySelector('[data-testid="continue-watching"] [data-testid="recent-card"]').textContent`,
      ),
      /caf\uFFFD\.mp40:1\d · just now/,
    );

    // The library's start-up sync has found it, and a second sync keeps it.
    await clickText(program, 'Library (1)');
    await program.waitFor(
      `return !document.querySelector('[data-testid="home-scanning"]') && document.querySelectorAll('${CARD}').length === 1`,
    );
    await clickText(program, 'Refresh');
    await program.waitFor(
      `const t = document.querySelector('[role="status"]'); return !!t && /^Library/.test(t.textContent)`,
    );
    assert.equal(
      await program.run(`return document.querySelector('[role="status"]').textContent`),
      'Library is up to date',
    );
    assert.equal(await program.run(`return document.querySelectorAll('${CARD}').length`), 1);
    await program.waitFor(
      `const img = document.querySelector('${CARD} img'); return !!img && img.complete && img.naturalWidth === 320`,
      60000,
    );

    // Opened again from the library, it goes on where it stopped.
    await (await program.driver.findElement(By.css(CARD))).click();
    await program.waitFor(
      `const v = ${VIDEO}; return !!v && v.readyState >= 2 && v.currentTime > 9`,
    );
  } finally {
    await program.quit();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
