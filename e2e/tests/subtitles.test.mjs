import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';
import { dropFiles } from '../lib/drag.mjs';
import { makeVideo } from '../lib/media.mjs';

const HELLO = 'Xin chào thế giới';
const BYE = 'Tạm biệt nhé';
const srt = (a, b) =>
  `1\r\n00:00:01,000 --> 00:00:04,000\r\n${a}\r\n\r\n2\r\n00:00:05,000 --> 00:00:09,000\r\n${b}\r\n`;

// The overlay's text, as the player shows it now, with the video's time.
const sample = `const v = document.querySelector('video');
  const cues = [...document.querySelectorAll('[data-testid="subtitle-cue"]')];
  return { t: v ? v.currentTime : -1, text: cues.map((c) => c.textContent).join('\\n').normalize('NFC') };`;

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
    // Watch the overlay while the video plays through both cues.
    const seen = [];
    const end = Date.now() + 40000;
    while (Date.now() < end) {
      const s = await p.run(sample);
      seen.push(s);
      if (s.t > 9.3) break;
      await sleep(150);
    }
    const at = (from, to) => seen.filter((s) => s.t > from && s.t < to).map((s) => s.text);
    assert.ok(at(1.3, 3.7).length > 0, `no samples in the first cue: ${JSON.stringify(seen)}`);
    for (const text of at(1.3, 3.7)) assert.equal(text, HELLO);
    for (const text of at(5.3, 8.7)) assert.equal(text, BYE);
    for (const text of at(0, 0.7)) assert.equal(text, '');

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
    const text = await p.waitFor(
      `const cues = [...document.querySelectorAll('[data-testid="subtitle-cue"]')];
       const t = cues.map((c) => c.textContent).join(' ').normalize('NFC');
       return t.includes('thả vào') && t;`,
      20000,
    );
    assert.equal(text, 'Từ tệp ASS, thả vào');
  } finally {
    await p.quit();
  }
});
