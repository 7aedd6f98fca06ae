// The player driven by keys alone: no pointer event reaches the page in this test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { chooseFileInDialog } from '../lib/fileDialog.mjs';
import { makeVideo } from '../lib/media.mjs';
import { launch, sleep } from '../lib/program.mjs';

// Set KEYS_SHOTS to a folder to keep pictures of the focused states for a look.
const SHOTS = process.env.KEYS_SHOTS;
async function shot(program, name) {
  if (!SHOTS) return;
  await sleep(500);
  fs.mkdirSync(SHOTS, { recursive: true });
  const png = await program.driver.takeScreenshot();
  fs.writeFileSync(path.join(SHOTS, `${name}.png`), Buffer.from(png, 'base64'));
}

// What has focus, in the words the test checks.
const FOCUSED = `
  const el = document.activeElement;
  if (!el || el === document.body) return { tag: 'body' };
  const bar = el.closest('[data-testid="player-bottom-bar"], [data-testid="player-top-bar"]');
  return {
    tag: el.tagName.toLowerCase(),
    role: el.getAttribute('role'),
    label: el.getAttribute('aria-label'),
    text: (el.textContent || '').trim().slice(0, 80),
    testid: el.getAttribute('data-testid'),
    panel: el.closest('[data-menu-panel]')?.getAttribute('data-menu-panel') ?? null,
    dialog: el.closest('[role="dialog"]')?.getAttribute('aria-labelledby') ?
      document.getElementById(el.closest('[role="dialog"]').getAttribute('aria-labelledby')).textContent : null,
    queueIndex: el.getAttribute('data-queue-index'),
    selected: el.getAttribute('aria-selected'),
    expanded: el.getAttribute('aria-expanded'),
    // A focused control in a bar must be on show, never faded out.
    hiddenBar: bar ? getComputedStyle(bar).opacity !== '1' && bar.className.includes('opacity-0') : false,
  };`;

async function focused(program) {
  return program.run(FOCUSED);
}

// Waits until what has focus passes `check`; fails with what had it last.
async function expectFocus(program, what, check, ms = 10000) {
  const end = Date.now() + ms;
  let f;
  for (;;) {
    f = await focused(program);
    if (check(f)) return f;
    if (Date.now() > end) assert.fail(`focus is not on ${what}: ${JSON.stringify(f)}`);
    await sleep(50);
  }
}

async function keys(program, ...sequence) {
  await program.driver.actions().sendKeys(...sequence).perform();
}

async function chord(program, modifier, key) {
  await program.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
}

async function press(program, key) {
  if (key === 'shift+tab') await chord(program, Key.SHIFT, Key.TAB);
  else await keys(program, key);
}

// Presses `key` until focus passes `check`, at most `limit` times; every stop on the way
// must be on show. Each press waits for focus to move on, so a slow machine cannot make
// the walk overshoot. Returns the stops passed.
async function pressUntil(program, key, what, check, limit = 40) {
  const stops = [];
  let before = JSON.stringify(await focused(program));
  for (let i = 0; i < limit; i++) {
    await press(program, key);
    let f;
    const end = Date.now() + 3000;
    do {
      f = await focused(program);
    } while (JSON.stringify(f) === before && Date.now() < end && (await sleep(30), true));
    before = JSON.stringify(f);
    stops.push(f.label || f.text || f.tag);
    assert.equal(f.hiddenBar, false, `a focused control is hidden: ${JSON.stringify(f)}`);
    if (check(f)) return stops;
  }
  assert.fail(`never reached ${what}; passed ${JSON.stringify(stops)}`);
}

// One key, then focus must come to pass `check`.
async function step(program, key, what, check) {
  await press(program, key);
  return expectFocus(program, what, check);
}

test('keyboard only: open, the more menu, the sleep dialog, the player menu and the playlist', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-keys-'));
  // Long enough to keep playing through the whole test; siblings fill the queue.
  for (const n of [1, 2, 3]) {
    makeVideo(path.join(dir, `Clip ${n}.mp4`), { seconds: 120, size: '320x180', rate: 10 });
  }
  const program = await launch();
  try {
    await program.waitFor(`return !!document.querySelector('[data-testid="home-screen"]')`);

    // Ctrl+O and the desktop's chooser, answered from its keyboard.
    await chord(program, Key.CONTROL, 'o');
    await chooseFileInDialog('Open video…', path.join(dir, 'Clip 1.mp4'));
    await program.waitFor(
      `const v = document.querySelector('[data-testid="player-video"]'); return v && v.readyState >= 1`,
      30000,
    );
    await program.waitFor(`return document.querySelectorAll('[data-queue-index]').length === 0`);
    // Nothing has focus yet: the player's keys act on the video.
    await expectFocus(program, 'nothing', (f) => f.tag === 'body');

    // Tab through the player to the More button.
    const toMore = await pressUntil(program, Key.TAB, 'More', (f) => f.label === 'More');
    if (process.env.E2E_VERBOSE) console.log('Tab stops:', toMore);
    assert.ok(toMore.includes('Playback position'), `the seek bar is a stop: ${toMore}`);
    assert.equal(
      await program.run(`return document.querySelector('[data-testid="seek-bar"]').getAttribute('role')`),
      'slider',
    );
    await program.waitFor(
      `return /^\\d+:\\d\\d \\/ 2:00$/.test(document.querySelector('[data-testid="seek-bar"]').getAttribute('aria-valuetext'))`,
      10000,
    );

    // Enter opens the menu on its first entry; ↓ walks to the sleep timer.
    await step(program, Key.ENTER, 'the first entry of the more menu', (f) =>
      f.panel === 'main' && f.text === 'Screenshot');
    assert.equal(
      await program.run(`return document.querySelector('[data-menu-button="more"]').getAttribute('aria-expanded')`),
      'true',
    );
    await pressUntil(program, Key.ARROW_DOWN, 'Sleep timer', (f) => f.panel === 'main' && f.text === 'Sleep timer', 20);
    await shot(program, '1-more-menu');

    // Enter opens the sleep dialog with focus on its first choice.
    await keys(program, Key.ENTER);
    const first = await expectFocus(program, 'the sleep dialog', (f) => f.dialog === 'Sleep timer');
    assert.equal(first.text, '15 min');
    await shot(program, '2-sleep-dialog');
    assert.equal(await program.run(`return !!document.querySelector('[data-menu-panel]')`), false);

    // Tab goes round the dialog: six durations, after this video, Close, and back.
    const round = ['30 min', '45 min', '60 min', '90 min', '120 min', 'After this video', 'Close', '15 min'];
    for (const text of round) {
      await step(program, Key.TAB, `${text} in the sleep dialog`, (f) => f.dialog === 'Sleep timer' && f.text === text);
    }
    await step(program, 'shift+tab', 'Close, from Shift+Tab', (f) => f.dialog === 'Sleep timer' && f.text === 'Close');

    // Escape closes it and focus is back on More.
    await step(program, Key.ESCAPE, 'More', (f) => f.label === 'More');
    assert.equal(await program.run(`return document.querySelector('[role="dialog"]')`), null);

    // Back to the video surface; Shift+F10 raises the player menu, → opens a submenu.
    await pressUntil(program, 'shift+tab', 'the video', (f) => f.testid === 'video-surface');
    await chord(program, Key.SHIFT, Key.F10);
    await expectFocus(program, 'the first entry of the player menu', (f) =>
      f.panel === 'main' && /^(Play|Pause)/.test(f.text));
    await step(program, Key.ARROW_DOWN, 'Skip', (f) => f.panel === 'main' && f.text === 'Skip');
    await step(program, Key.ARROW_RIGHT, 'the first entry of the submenu', (f) => f.panel === 'sub' && f.text.startsWith('Rewind 10 s'));
    await shot(program, '3-player-submenu');
    await step(program, Key.ARROW_LEFT, 'Skip again', (f) => f.panel === 'main' && f.text === 'Skip');
    await step(program, Key.ESCAPE, 'the video', (f) => f.testid === 'video-surface');
    assert.equal(await program.run(`return !!document.querySelector('[data-menu-panel]')`), false);

    // The playlist button, then into the list: one stop, on the current entry.
    await pressUntil(program, Key.TAB, 'the playlist button', (f) => f.label === 'Playlist (Q)');
    await keys(program, Key.ENTER);
    await program.waitFor(`return document.querySelectorAll('[role="option"]').length === 3`);
    await expectFocus(program, 'the playlist button, still', (f) => f.label === 'Playlist (Q)');
    await pressUntil(program, Key.TAB, 'the playlist', (f) => f.role === 'option');
    const current = await focused(program);
    assert.deepEqual([current.queueIndex, current.selected], ['0', 'true']);

    // ↓ then Enter plays the next entry.
    await step(program, Key.ARROW_DOWN, 'the second entry', (f) => f.role === 'option' && f.queueIndex === '1');
    await step(program, Key.ENTER, 'the second entry, now playing', (f) =>
      f.queueIndex === '1' && f.selected === 'true' && f.text.includes('Clip 2'));
    await program.waitFor(
      `return document.querySelector('[data-testid="player-top-bar"]').textContent.includes('Clip 2.mp4')`,
    );

    // Alt+↑ moves it up, and focus goes with it.
    await chord(program, Key.ALT, Key.ARROW_UP);
    await expectFocus(program, 'the moved entry', (f) =>
      f.queueIndex === '0' && f.selected === 'true' && f.text.includes('Clip 2'));
    await shot(program, '4-playlist');
    const order = await program.run(
      `return [...document.querySelectorAll('[role="option"]')].map((r) => r.textContent.match(/Clip \\d/)[0])`,
    );
    assert.deepEqual(order, ['Clip 2', 'Clip 1', 'Clip 3']);
  } finally {
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
