// The settings screen on the real program: every control writes its setting,
// the document keeps it across a restart, and the setting acts where it should.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';
import { chooseFolderInDialog, pickPaletteColour } from '../lib/fileDialog.mjs';
import { makeVideo } from '../lib/media.mjs';

const media = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-settings-media-'));
let clip;
before(() => {
  clip = makeVideo(path.join(media, 'clip.mp4'), { seconds: 40 });
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

// A JSON file of the data folder once `check` accepts it (the page saves 600 ms after a change).
async function savedJson(home, name, check, ms = 15000) {
  const file = path.join(dataFolder(home), name);
  const end = Date.now() + ms;
  let text;
  while (Date.now() < end) {
    try {
      text = fs.readFileSync(file, 'utf8');
      const value = JSON.parse(text);
      if (check(value)) return value;
    } catch {
      // not written yet, or caught between write and rename
    }
    await sleep(100);
  }
  assert.fail(`${name} never held the expected content: ${text}`);
}

// Clicks through WebDriver, as a pointer would, once the element exists.
async function click(program, css) {
  await program.waitFor(`return !!document.querySelector(${JSON.stringify(css)})`);
  await program.driver.findElement(By.css(css)).click();
}

const rootVar = (program, name) =>
  program.run(`return getComputedStyle(document.documentElement).getPropertyValue('${name}').trim()`);

// Clicks the button labelled `label` (text or accessible name) inside `scope`.
async function clickButton(program, scope, label) {
  const css = `${scope} button`;
  const find = `return [...document.querySelectorAll(${JSON.stringify(css)})].findIndex((b) =>
      b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute('aria-label') === ${JSON.stringify(label)})`;
  const index = await program.waitFor(`const i = (() => { ${find} })(); return i >= 0 ? String(i) : false;`);
  const buttons = await program.driver.findElements(By.css(css));
  await buttons[Number(index)].click();
}

const clickInRow = (program, row, label) => clickButton(program, `[data-setting="${row}"]`, label);

const openSection = (program, id) => click(program, `[data-testid="settings-rail"] [data-section="${id}"]`);

// Every setting the first run changes, with its new value.
const CHANGED = {
  themeMode: 'dark', seedColor: '#FF5722', fontFamily: 'georgia', resume: false, autoQueue: false,
  seekStep: 15, hideDelay: 5000, autoScanVideos: false, autoSubs: false, startMode: 'maximized',
  alwaysOnTop: true, language: 'vi',
};
const changedSettings = (doc) => Object.fromEntries(Object.keys(CHANGED).map((k) => [k, doc.settings[k]]));

test('every settings control writes its setting, which is saved and survives a restart', async () => {
  const home = makeHome();
  let p = await launch({ home });
  try {
    await p.waitWindow((w) => w.visible);
    await click(p, 'button[aria-label="Settings"]');
    await p.waitFor(`return !!document.querySelector('[data-testid="settings-screen"]')`);

    // Appearance: theme, hex field, swatch, font.
    await clickInRow(p, 'Theme', 'Dark');
    await p.waitFor(`return document.documentElement.classList.contains('dark')`);
    await clickInRow(p, 'Theme', 'Light');
    await p.waitFor(`return !document.documentElement.classList.contains('dark')`);
    await clickInRow(p, 'Theme', 'Dark');
    await p.waitFor(`return document.documentElement.classList.contains('dark')`);
    const blue = await rootVar(p, '--md-primary');
    const field = await p.driver.findElement(By.css('[data-testid="hex-field"]'));
    await field.click();
    await field.sendKeys('4caf50', Key.ENTER);
    await p.waitFor(`return document.querySelector('[data-testid="seed-name"]').textContent === 'Green'`);
    assert.equal(await field.getAttribute('value'), '');
    // The custom swatch opens the desktop's colour chooser; its pick becomes the seed.
    await click(p, '[data-swatch="custom"]');
    await pickPaletteColour('Select Color');
    const picked = await p.waitFor(`const hex = document.querySelector('[data-testid="seed-hex"]').textContent;
      return hex !== '#4CAF50' && hex;`);
    assert.match(picked, /^#[0-9A-F]{6}$/);
    await click(p, '[data-swatch="#FF5722"]');
    await p.waitFor(
      `return getComputedStyle(document.documentElement).getPropertyValue('--md-primary').trim() !== ${JSON.stringify(blue)}
         && document.querySelector('[data-testid="seed-name"]').textContent === 'Deep Orange'`,
    );
    await click(p, '[data-font="georgia"]');
    await p.waitFor(`return getComputedStyle(document.body).fontFamily.includes('Georgia')`);

    await openSection(p, 'playback');
    await click(p, 'button[role="switch"][aria-label="Resume playback"]');
    await click(p, 'button[role="switch"][aria-label="Queue other videos in the folder"]');
    await clickInRow(p, 'Arrow-key seek step', '15 s');
    await clickInRow(p, 'Hide controls after', '5 s');

    await openSection(p, 'library');
    await click(p, 'button[role="switch"][aria-label="Scan the Videos folder automatically"]');

    await openSection(p, 'subtitles');
    await click(p, 'button[role="switch"][aria-label="Load subtitles automatically"]');
    await clickInRow(p, 'Subtitle style', 'Customize');
    await p.waitFor(`return !!document.querySelector('[role="dialog"]')`);
    await p.driver.actions().sendKeys(Key.ESCAPE).perform();
    await p.waitFor(`return !document.querySelector('[role="dialog"]')`);

    await openSection(p, 'window');
    await click(p, '[data-start-mode="maximized"]');
    await click(p, 'button[role="switch"][aria-label="Always on top"]');
    await p.waitWindow((w) => w.alwaysOnTop);
    const prefs = await savedJson(home, 'prefs.json', (v) => v.start_mode === 'maximized');
    assert.deepEqual(prefs, { start_mode: 'maximized' });

    await openSection(p, 'data');
    await clickInRow(p, 'Clear history', 'Clear');
    await clickButton(p, '[role="dialog"]', 'Clear');
    await p.waitFor(`return document.body.innerText.includes('History cleared')`);

    await openSection(p, 'about');
    const version = await p.invoke('shell:app_version');
    await p.waitFor(
      `return document.querySelector('[data-testid="app-version"]').textContent.includes(${JSON.stringify(version)})`,
    );

    // At 900 px the rail keeps only its icons; the titles stay as tooltips.
    await p.invoke('shell:set_size', { width: 900, height: 700 });
    await p.waitWindow((w) => w.width === 900);
    const rail = await p.waitFor(`const r = document.querySelector('[data-testid="settings-rail"]');
      const labels = [...r.querySelectorAll('button span')];
      return r.getBoundingClientRect().width === 76 && labels.every((s) => s.offsetParent === null)
        && [...r.querySelectorAll('button')].map((b) => b.title).join('|');`);
    assert.equal(rail, 'Appearance|Playback|Library|Subtitles|Window|Data|About');
    await p.invoke('shell:set_size', { width: 1100, height: 700 });
    await p.waitFor(`return document.querySelector('[data-testid="settings-rail"]').getBoundingClientRect().width === 220`);

    // Language last, so the selectors above could use the English texts.
    await openSection(p, 'appearance');
    await clickInRow(p, 'Language', 'Tiếng Việt');
    await p.waitFor(`return document.documentElement.lang === 'vi'
      && document.body.innerText.includes('Giao diện') && document.body.innerText.includes('Cài đặt')
      && !document.body.innerText.includes('Appearance')`);

    const doc = await savedJson(home, 'state.json', (v) => v.settings?.language === 'vi');
    assert.deepEqual(changedSettings(doc), CHANGED);
    await p.call('shell:close').catch(() => {});
    await p.waitExit();
  } finally {
    await p.quit();
  }

  // The next start: maximised, dark, orange, Georgia, Vietnamese, and → jumps 15 s.
  p = await launch({ home, args: [clip] });
  try {
    await p.waitWindow((w) => w.visible && w.maximized);
    await p.waitFor(`return document.documentElement.classList.contains('dark')
      && document.documentElement.lang === 'vi'
      && getComputedStyle(document.body).fontFamily.includes('Georgia')`);
    const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;
    await p.waitFor(`const v = ${VIDEO}; return !!v && v.readyState >= 2 && v.currentTime > 0.3`);
    await p.driver.actions().sendKeys(Key.SPACE).perform();
    await p.waitFor(`return ${VIDEO}.paused`);
    const before = await p.run(`return ${VIDEO}.currentTime`);
    await p.driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    const after = await p.waitFor(
      `const v = ${VIDEO}; return !v.seeking && v.currentTime > ${before} + 1 && v.currentTime`,
    );
    assert.ok(Math.abs(after - before - 15) < 0.2, `→ moved ${after - before} s`);
    // Opening the video saved the document again, from the settings the start loaded.
    const reloaded = await savedJson(home, 'state.json', (v) => v.recents?.length === 1);
    assert.deepEqual(changedSettings(reloaded), CHANGED);
  } finally {
    await p.quit();
  }
});

test('a folder added through the chooser is synced; removing it keeps its videos', async () => {
  const folder = path.join(media, 'Extra Films');
  fs.mkdirSync(folder, { recursive: true });
  for (const name of ['one.mp4', 'two.mp4']) makeVideo(path.join(folder, name), { seconds: 2 });
  const home = makeHome();
  const p = await launch({ home });
  try {
    await p.waitWindow((w) => w.visible);
    await click(p, 'button[aria-label="Settings"]');
    await openSection(p, 'library');
    await p.waitFor(`return document.body.innerText.includes('No extra folders added')`);
    await clickButton(p, '[data-testid="library-folders"]', 'Add folder');
    await chooseFolderInDialog('Add folder', folder);
    await p.waitFor(`return !!document.querySelector('[data-folder=${JSON.stringify(folder)}]')`);
    const added = await savedJson(home, 'state.json', (v) => v.library?.length === 2);
    assert.deepEqual(added.settings.libraryFolders, [folder]);
    assert.deepEqual(added.library.map((f) => f.name).sort(), ['one.mp4', 'two.mp4']);

    await clickButton(p, `[data-folder=${JSON.stringify(folder)}]`, 'Remove folder');
    await p.waitFor(`return document.body.innerText.includes('No extra folders added')`);
    const removed = await savedJson(home, 'state.json', (v) => v.settings?.libraryFolders?.length === 0);
    assert.equal(removed.library.length, 2);
  } finally {
    await p.quit();
  }
});
