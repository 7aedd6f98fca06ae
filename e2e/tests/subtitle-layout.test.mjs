import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';
import { makeVideo } from '../lib/media.mjs';
import { screenshot } from '../lib/screen.mjs';

// Screens worth looking at are kept when E2E_SHOTS names a folder.
const step = (what) => process.env.E2E_VERBOSE && console.error(`step: ${what}`);
const shot = (name) => process.env.E2E_SHOTS && screenshot(path.join(process.env.E2E_SHOTS, name));

// Toasts stand where the lifted lines do; a screen worth keeping waits for them to go.
const noToast = (p) =>
  p.waitFor(`return !document.querySelector('[role="status"]')`, 15000).catch(() => {});

const srt = (lines) => `1\n00:00:00,500 --> 00:00:59,000\n${lines}\n`;

// Where the lines stand against the bars, in CSS pixels of the page.
const layout = `const rect = (s) => document.querySelector(s)?.getBoundingClientRect() ?? null;
  const bar = document.querySelector('[data-testid="player-bottom-bar"]');
  const pad = bar ? parseFloat(getComputedStyle(bar).paddingTop) : 0;
  const text = (s) => document.querySelector(s)?.textContent.normalize('NFC') ?? '';
  return {
    main: rect('[data-testid="subtitle-overlay"]'),
    top: rect('[data-testid="subtitle-overlay-top"]'),
    mainText: text('[data-testid="subtitle-overlay"]'),
    topText: text('[data-testid="subtitle-overlay-top"]'),
    controlsTop: bar ? bar.getBoundingClientRect().top + pad : 0,
    topBarBottom: rect('[data-testid="player-top-bar"]')?.bottom ?? 0,
    barsShown: bar ? getComputedStyle(bar).opacity === '1' : false,
    surface: rect('[data-testid="video-surface"]'),
  };`;

test('a second language at the top or above the first, remembered; lines step above the shown bars', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const video = makeVideo(path.join(film, 'Movie.mp4'), { seconds: 60, size: '640x360' });
  fs.writeFileSync(path.join(film, 'Movie.vi.srt'), srt('Xin chào các bạn\nHôm nay trời đẹp quá'));
  fs.writeFileSync(path.join(film, 'Movie.en.srt'), srt('Hello everyone'));
  fs.mkdirSync(dataFolder(home), { recursive: true });
  const statePath = path.join(dataFolder(home), 'state.json');
  fs.writeFileSync(statePath, JSON.stringify({ settings: { language: 'vi', hideDelay: 1000 } }));

  let p = await launch({ home, args: [video] });
  try {
    step('launched');
    await p.waitFor(`const v = document.querySelector('video'); return !!v && v.readyState >= 1`);
    step('video ready');
    await p.run(`document.querySelector('video').pause(); document.querySelector('video').currentTime = 2`);
    step('paused');
    await p.waitFor(`return document.querySelector('[data-testid="subtitle-overlay"]')?.textContent.includes('Xin')`, 20000);

    step('primary shown');
    // Shift+C: the English track becomes the secondary line, at the top of the picture.
    await p.driver.actions().keyDown(Key.SHIFT).sendKeys('c').keyUp(Key.SHIFT).perform();
    step('shift+c');
    await p.waitFor(`return document.querySelector('[data-testid="subtitle-overlay-top"]')?.textContent === 'Hello everyone'`, 20000);
    step('secondary shown');
    await sleep(500); // the lines' move with the bars
    let l = await p.run(layout);
    assert.ok(l.barsShown, 'paused, the bars are shown');
    // Lines clear the controls and the top bar while the bars are shown.
    assert.ok(l.main.bottom <= l.controlsTop - 4, `lines end at ${l.main.bottom}, controls start at ${l.controlsTop}`);
    assert.ok(l.top.top >= l.topBarBottom, `top line at ${l.top.top}, top bar ends at ${l.topBarBottom}`);
    await noToast(p);
    shot('dual-top-bars-shown.png');
    step('bars shown checked');

    // Playing, the bars fade and the lines come back down to their place.
    await p.run(`document.querySelector('video').play()`);
    await p.waitFor(`return getComputedStyle(document.querySelector('[data-testid="player-bottom-bar"]')).opacity === '0'`, 15000);
    await sleep(500);
    l = await p.run(layout);
    const rest = l.surface.bottom - l.surface.height * 0.08;
    assert.ok(Math.abs(l.main.bottom - rest) < 3, `lines end at ${l.main.bottom}, their place is ${rest}`);
    assert.ok(l.main.bottom > l.controlsTop, 'without bars the lines stand where the controls were');
    shot('dual-top-bars-hidden.png');
    await p.run(`document.querySelector('video').pause()`);
  } finally {
    await p.quit();
  }

  // Next time: both lines come back by themselves; with the setting, English stands just above.
  const saved = JSON.parse(fs.readFileSync(statePath, 'utf8'));
  saved.settings.sub.sub2Above = true;
  fs.writeFileSync(statePath, JSON.stringify(saved));
  p = await launch({ home, args: [video] });
  try {
    await p.waitFor(`const v = document.querySelector('video'); return !!v && v.readyState >= 1`);
    await p.run(`document.querySelector('video').pause(); document.querySelector('video').currentTime = 3`);
    const texts = await p.waitFor(
      `const el = document.querySelector('[data-testid="subtitle-overlay"]');
       const t = el ? [...el.children].map((c) => c.innerText.trim().normalize('NFC')) : [];
       return t.length === 2 && t;`,
      20000,
    );
    assert.deepEqual(texts, ['Hello everyone', 'Xin chào các bạn\nHôm nay trời đẹp quá']);
    await noToast(p);
    shot('dual-above.png');
  } finally {
    await p.quit();
  }
});

test('sync by ear: a line picked in the dialog and marked with Y starts when it was heard', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const video = makeVideo(path.join(film, 'Movie.mp4'), { seconds: 40, size: '320x180' });
  fs.writeFileSync(
    path.join(film, 'Movie.srt'),
    '1\n00:00:08,000 --> 00:00:09,000\nLine A\n\n2\n00:00:10,000 --> 00:00:12,000\nLine B\n\n3\n00:00:20,000 --> 00:00:22,000\nLine C\n',
  );
  const p = await launch({ home, args: [video] });
  try {
    const el = `document.querySelector('video')`;
    await p.waitFor(`const v = ${el}; return !!v && v.readyState >= 1`);
    await p.run(`${el}.pause(); ${el}.currentTime = 8.5`);
    await p.waitFor(`return document.querySelector('[data-testid="subtitle-cue"]')?.textContent === 'Line A'`, 20000);

    await p.run(`document.querySelector('button[title^="Subtitles"]').click()`);
    await p.waitFor(`return document.querySelectorAll('[data-testid="sync-line"]').length > 0`);
    await p.run(`[...document.querySelectorAll('[data-testid="sync-line"]')].find((b) => b.textContent.endsWith('Line B')).click()`);
    await p.waitFor(`return document.querySelector('[data-testid="sync-banner"]')?.textContent.includes('Line B')`);
    await sleep(400);
    shot('sync-banner.png');

    // Heard at 13.5 s: the line was due at 10 s, so everything moves 3.5 s later.
    await p.run(`${el}.currentTime = 13.5`);
    await p.waitFor(`return Math.abs(${el}.currentTime - 13.5) < 0.01`);
    await p.driver.actions().sendKeys('y').perform();
    const toast = await p.waitFor(`const t = document.querySelector('[role="status"]')?.textContent ?? ''; return t.startsWith('Subtitles synced') && t;`);
    assert.match(toast, /^Subtitles synced: \+3\.5 s/);
    assert.equal(await p.run(`return !!document.querySelector('[data-testid="sync-banner"]')`), false);
    await p.run(`${el}.currentTime = 15`);
    await p.waitFor(`return document.querySelector('[data-testid="subtitle-cue"]')?.textContent === 'Line B'`, 10000);
  } finally {
    await p.quit();
  }
});
