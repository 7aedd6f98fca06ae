import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dataFolder, launch, makeHome } from '../lib/program.mjs';
import { dropFiles } from '../lib/drag.mjs';
import { makeVideo } from '../lib/media.mjs';

const HELLO = 'Xin chào thế giới';
const BYE = 'Tạm biệt nhé';
const srt = (a, b) =>
  `1\r\n00:00:01,000 --> 00:00:04,000\r\n${a}\r\n\r\n2\r\n00:00:05,000 --> 00:00:09,000\r\n${b}\r\n`;

// The overlay once it shows `arguments[0]` (NFC), with the video's time.
const overlayShows = `const v = document.querySelector('video');
  const cues = [...document.querySelectorAll('[data-testid="subtitle-cue"]')];
  const text = cues.map((c) => c.textContent).join('\\n').normalize('NFC');
  return text === arguments[0] && { t: v ? v.currentTime : -1, text };`;

test('the Vietnamese track is chosen, decoded and timed; G and H shift it; a dropped .ass takes over', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(path.join(film, 'Subs'), { recursive: true });
  const video = makeVideo(path.join(film, 'Movie.mp4'), { seconds: 40, size: '160x120' });
  fs.writeFileSync(path.join(film, 'Movie.srt'), srt('Hello world', 'Goodbye'));
  // A legacy Vietnamese file: windows-1258, tone marks as combining characters.
  const legacy = execFileSync('iconv', ['-f', 'UTF-8', '-t', 'WINDOWS-1258'], {
    input: srt(HELLO, BYE),
  });
  fs.writeFileSync(path.join(film, 'Subs', 'Movie.vi.srt'), legacy);
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({ settings: { language: 'vi' } }),
  );

  const p = await launch({ home, args: [video] });
  try {
    // The Vietnamese track is chosen and decoded. Timing is checked paused at fixed times: on a
    // busy machine the track may load only after its first cue has passed, and the picture may
    // lag the clock.
    const overlay = (expected) => p.waitFor(overlayShows, 30000, expected);
    await p.waitFor(`const v = document.querySelector('video'); return !!v && v.readyState >= 1`);
    await p.run(`document.querySelector('video').pause()`);
    for (const [time, expected] of [
      [0.5, ''],
      [1.2, HELLO],
      [3.8, HELLO],
      [4.5, ''],
      [5.2, BYE],
      [8.8, BYE],
      [9.5, ''],
    ]) {
      await p.run(`document.querySelector('video').currentTime = arguments[0]`, time);
      const s = await overlay(expected).catch(() => null);
      assert.ok(s, `at ${time} s the overlay is not "${expected}"`);
      assert.ok(Math.abs(s.t - time) < 0.01, `at ${s.t} s instead of ${time} s`);
    }

    // H shows the cues 100 ms later, G 100 ms earlier, each with its toast.
    const toastMatching = (pattern) =>
      p.waitFor(`const el = document.querySelector('[role="status"]');
        const x = el ? el.textContent : ''; return ${pattern}.test(x) && x;`);
    await p.driver.actions().sendKeys('h').perform();
    assert.match(await toastMatching('/: 0[.,]1 s/'), /^Độ trễ phụ đề: 0[.,]1 s/);
    await p.driver.actions().sendKeys('g').sendKeys('g').perform();
    assert.match(await toastMatching('/: -0[.,]1 s/'), /^Độ trễ phụ đề: -0[.,]1 s/);

    // A subtitle file dropped on the window becomes the selected track.
    const ass = path.join(film, 'Dropped.ass');
    fs.writeFileSync(
      ass,
      '[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n' +
        'Dialogue: 0,0:00:00.00,0:10:00.00,Default,,0,0,0,,Từ tệp {\\i1}ASS{\\i0}, thả vào\n',
    );
    await p.run(`window.__drops = []; window.__orvena.listen('drag-drop', (x) => window.__drops.push(x));`);
    const landed = await dropFiles([ass], { x: 900, y: 400 }, () => p.run('return window.__drops.length > 0'));
    assert.ok(landed, 'the drop never reached the page');
    // An ASS script is drawn as it is styled, in place of the plain lines of the track before.
    await p.waitFor(
      `return document.querySelector('[data-testid="subtitle-styled"]')?.dataset.ready === 'true' &&
         !document.querySelector('[data-testid="subtitle-cue"]')`,
      20000,
    );
  } finally {
    await p.quit();
  }
});

// The overlay's lines, and the video's time, once they read `arguments[0]`.
const overlayLines = `const v = document.querySelector('video');
  const cues = [...document.querySelectorAll('[data-testid="subtitle-cue"]')];
  const text = cues.map((c) => c.innerText.trim()).join('\\n');
  return (arguments[0] === null || text === arguments[0]) && { t: v ? v.currentTime : -1, text };`;

test('files as tools write them: WebVTT references, word-timed captions and CR-only SubRip', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const video = makeVideo(path.join(film, 'Movie.mp4'), { seconds: 20, size: '160x120' });
  // Found in this order; the first is selected, C moves on to the next.
  fs.writeFileSync(path.join(film, 'Movie.1.vtt'), 'WEBVTT\n\n00:01.000 --> 00:04.000\nTom &amp; Jerry &lt;3\n');
  fs.writeFileSync(
    path.join(film, 'Movie.2.vtt'),
    'WEBVTT\nKind: captions\nLanguage: en\n\n' +
      '00:00:05.000 --> 00:00:08.000 align:start position:0%\n' +
      'this<00:00:05.500><c> will</c><00:00:06.000><c> work</c>\n',
  );
  fs.writeFileSync(
    path.join(film, 'Movie.3.srt'),
    '1\r00:00:09,000 --> 00:00:12,000\rMac line\rsecond\r\r2\r00:00:13,000 --> 00:00:14,000\rNext\r',
  );

  const p = await launch({ home, args: [video] });
  try {
    const el = `document.querySelector('video')`;
    await p.waitFor(`const v = ${el}; return !!v && v.readyState >= 1`);
    await p.run(`${el}.pause()`);
    // Each time checked paused: on a busy machine the picture may lag the clock.
    const check = async (track, times) => {
      for (const [time, expected] of times) {
        await p.run(`${el}.currentTime = arguments[0]`, time);
        const s = await p.waitFor(overlayLines, 20000, expected).catch(() => null);
        const seen = s ?? (await p.run(overlayLines, null));
        assert.ok(s, `${track} at ${time} s: ${JSON.stringify(seen)} instead of ${JSON.stringify(expected)}`);
        assert.ok(Math.abs(s.t - time) < 0.01, `${track}: at ${s.t} s instead of ${time} s`);
      }
    };
    const toast = (text) =>
      p.waitFor(
        `const el = document.querySelector('[role="status"]');
         return !!el && el.textContent.includes(arguments[0]);`,
        20000,
        text,
      );

    await check('WebVTT', [
      [0.5, ''],
      [1.2, 'Tom & Jerry <3'],
      [3.8, 'Tom & Jerry <3'],
      [4.5, ''],
    ]);
    await p.driver.actions().sendKeys('c').perform();
    await toast('2.vtt');
    await check('captions', [
      [4.5, ''],
      [5.2, 'this will work'],
      [7.8, 'this will work'],
      [8.5, ''],
    ]);
    await p.driver.actions().sendKeys('c').perform();
    await toast('3.srt');
    await check('CR-only SubRip', [
      [8.5, ''],
      [9.2, 'Mac line\nsecond'],
      [11.8, 'Mac line\nsecond'],
      [12.5, ''],
      [13.5, 'Next'],
    ]);
  } finally {
    await p.quit();
  }
});
