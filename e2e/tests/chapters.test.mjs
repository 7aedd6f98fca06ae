import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { animationsSettled, dataFolder, launch, makeHome, menuEntry } from '../lib/program.mjs';
import { makeVideo } from '../lib/media.mjs';
import { shotKeeper } from '../lib/screen.mjs';

// Set CHAPTER_SHOTS to a folder to keep pictures of the marks, the hover label and the submenu.
const SHOTS = process.env.CHAPTER_SHOTS;
const keepShot = shotKeeper(SHOTS, 'chapters-');

const VIDEO = '[data-testid="player-video"]';
const MAIN = '[data-menu-panel="main"]';
const SUB = '[data-menu-panel="sub"]';
const CHAPTERS = [
  [0, 'Opening'],
  [4, 'The middle'],
  [8, 'Credits'],
];
const SECONDS = 12;

// The chapters above as an ffmetadata file, in milliseconds.
function chapterMetadata(file) {
  const sections = CHAPTERS.map(
    ([start, title], i) =>
      `[CHAPTER]\nTIMEBASE=1/1000\nSTART=${start * 1000}\nEND=${(CHAPTERS[i + 1]?.[0] ?? SECONDS) * 1000}\ntitle=${title}\n`,
  );
  fs.writeFileSync(file, `;FFMETADATA1\n${sections.join('')}`);
  return file;
}

/** `base` with the chapters of `metadata` written into it, its streams copied. */
function withChapters(base, metadata, file) {
  execFileSync(
    'ffmpeg',
    [
      '-loglevel',
      'error',
      '-y',
      '-i',
      base,
      '-i',
      metadata,
      '-map',
      '0',
      '-map_metadata',
      '1',
      '-map_chapters',
      '1',
      '-c',
      'copy',
      file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  return file;
}

const probedChapters = (file) =>
  JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-show_chapters', '-of', 'json', file], {
      encoding: 'utf8',
    }),
  ).chapters.map((c) => [Math.round(Number(c.start_time)), c.tags?.title]);



const menuEntries = (p, panel) =>
  p.run(
    `return [...document.querySelectorAll(arguments[0] + ' [role^="menuitem"]')]
       .map((e) => [e.textContent.trim(), e.getAttribute('role'), e.getAttribute('aria-checked')])`,
    panel,
  );


/** Right-clicks the video and opens the Chapters submenu. */
async function openChapters(p) {
  const surface = await p.driver.findElement(By.css('[data-testid="video-surface"]'));
  await p.driver.actions().move({ origin: surface, x: -150, y: -120 }).contextClick().perform();
  await p.waitFor(`return !!document.querySelector('${MAIN}')`);
  await animationsSettled(p, MAIN);
  const el = await menuEntry(p, MAIN, 'Chapters');
  for (let attempt = 0; ; attempt++) {
    await p.driver.actions().move({ origin: el }).perform();
    try {
      await p.waitFor(`return !!document.querySelector('${SUB}')`, 5000);
      break;
    } catch (e) {
      // The pointer can arrive before the entry takes hover on a busy machine.
      if (attempt === 3) throw e;
      await p.driver.actions().move({ origin: el, x: 0, y: -30 }).perform();
    }
  }
  await animationsSettled(p, SUB);
}

/** The element's time once a seek to about `seconds` has settled. */
const settledAt = (p, seconds) =>
  p.waitFor(
    `const v = document.querySelector('${VIDEO}');
     return v && !v.seeking && Math.abs(v.currentTime - arguments[0]) < 0.3 && { t: v.currentTime }`,
    15000,
    seconds,
  );

const shiftPage = (p, key) =>
  p.driver.actions().keyDown(Key.SHIFT).sendKeys(key).keyUp(Key.SHIFT).perform();

const marks = (p) =>
  p.waitFor(
    `const m = [...document.querySelectorAll('[data-testid="seek-bar"] [data-chapter]')];
     return m.length > 0 && m.map((e) => [e.dataset.chapter, Math.round(parseFloat(e.style.left))]);`,
  );

test('chapters of a Matroska and an MP4 file: marks, hover label, submenu and the chapter keys', async () => {
  const home = makeHome();
  const base = makeVideo(path.join(home, 'base.mp4'), { seconds: SECONDS });
  const metadata = chapterMetadata(path.join(home, 'chapters.txt'));
  const mkv = withChapters(base, metadata, path.join(home, 'Chaptered.mkv'));
  const mp4 = withChapters(base, metadata, path.join(home, 'Chaptered.mp4'));
  const expected = CHAPTERS.map(([start, title]) => [start, title]);
  assert.deepEqual(probedChapters(mkv), expected);
  // MP4 keeps chapters only in its own chapter track; ffprobe reads them back from it.
  assert.deepEqual(probedChapters(mp4), expected);
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({ v: 2, settings: { language: 'en' } }),
  );

  const p = await launch({ home, args: [mkv, mp4] });
  try {
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );
    // No mark at 0 s; the others a third and two thirds along.
    assert.deepEqual(await marks(p), [
      ['1', 33],
      ['2', 67],
    ]);
    await p.driver.actions().sendKeys('k').perform();
    await p.waitFor(`return document.querySelector('${VIDEO}').paused`);
    await p.driver.actions().sendKeys(Key.HOME).perform();
    await settledAt(p, 0);

    // Hovering half way along names the middle chapter beside the time.
    const bar = await p.driver.findElement(By.css('[data-testid="seek-bar"]'));
    // The middle of the bar: 6 s.
    await p.driver.actions().move({ origin: bar }).perform();
    const label = await p.waitFor(
      `const el = document.querySelector('[data-testid="seek-hover"]');
       return el && el.getAttribute('aria-hidden') !== 'true' &&
         el.textContent.includes('The middle') && el.textContent.trim();`,
    );
    assert.match(label, /^0:06·The middle$/);
    await keepShot('hover');
    // A press on a mark still seeks: the marks never take the pointer.
    const { width } = await bar.getRect();
    const markX = Math.round(width * (CHAPTERS[2][0] / SECONDS - 0.5));
    await p.driver.actions().move({ origin: bar, x: markX }).press().release().perform();
    const onMark = await p.waitFor(
      `const v = document.querySelector('${VIDEO}');
       return !v.seeking && v.currentTime > 7 && v.currentTime < 9 && { t: v.currentTime }`,
    );
    assert.ok(onMark.t > 7, JSON.stringify(onMark));

    await openChapters(p);
    assert.deepEqual(await menuEntries(p, SUB), [
      ['Opening0:00', 'menuitemradio', 'false'],
      ['The middle0:04', 'menuitemradio', 'false'],
      ['Credits0:08', 'menuitemradio', 'true'],
      ['Previous chapterShift+PageUp', 'menuitem', null],
      ['Next chapterShift+PageDown', 'menuitem', null],
    ]);
    await keepShot('submenu');
    const middle = await menuEntry(p, SUB, 'The middle');
    await p.driver.actions().move({ origin: middle }).perform();
    await middle.click();
    await settledAt(p, 4);
    await p.waitFor(`return !document.querySelector('${MAIN}')`);

    // Within two seconds of a start "previous" goes to the chapter before; then on forward.
    await shiftPage(p, Key.PAGE_UP);
    await settledAt(p, 0);
    await shiftPage(p, Key.PAGE_DOWN);
    await settledAt(p, 4);
    await shiftPage(p, Key.PAGE_DOWN);
    await settledAt(p, 8);
    await keepShot('marks');
    // Past the last chapter the key goes on to the next video, as Page Down does.
    await shiftPage(p, Key.PAGE_DOWN);
    await p.waitFor(
      `return document.querySelector('[data-testid="player-top-bar"]').textContent.includes('Chaptered.mp4')`,
    );

    // The MP4 file's chapter track gives the same chapters.
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );
    assert.deepEqual(await marks(p), [
      ['1', 33],
      ['2', 67],
    ]);
    await p.driver.actions().sendKeys('k').perform();
    await p.waitFor(`return document.querySelector('${VIDEO}').paused`);
    await p.driver.actions().sendKeys(Key.HOME).perform();
    await settledAt(p, 0);
    await openChapters(p);
    assert.deepEqual(
      (await menuEntries(p, SUB)).slice(0, 3).map(([text, , checked]) => [text, checked]),
      [
        ['Opening0:00', 'true'],
        ['The middle0:04', 'false'],
        ['Credits0:08', 'false'],
      ],
    );
    const credits = await menuEntry(p, SUB, 'Credits');
    await p.driver.actions().move({ origin: credits }).perform();
    await credits.click();
    await settledAt(p, 8);
    // More than two seconds into a chapter "previous" goes back to its start.
    await p.driver.actions().sendKeys('9').perform();
    await settledAt(p, SECONDS * 0.9);
    await shiftPage(p, Key.PAGE_UP);
    await settledAt(p, 8);
  } finally {
    await p.quit();
  }
});
