import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { makeVideo as makeTestVideo } from '../lib/media.mjs';
import { By } from 'selenium-webdriver';
import { animationsSettled, dataFolder, launch, makeHome, menuEntry, sleep } from '../lib/program.mjs';

// Set MENU_SHOTS to a folder to keep screenshots of the menus and dialogs for a look.
const SHOTS = process.env.MENU_SHOTS;

// The web view's own snapshot: the X screen of the virtual display is not
// always repainted by the time a shot is taken.
async function shot(program, name) {
  if (!SHOTS) return;
  await sleep(600);
  fs.mkdirSync(SHOTS, { recursive: true });
  const png = await program.driver.takeScreenshot();
  fs.writeFileSync(path.join(SHOTS, `${name}.png`), Buffer.from(png, 'base64'));
}

const makeVideo = (dir) =>
  makeTestVideo(path.join(dir, 'Holiday clip.mp4'), { seconds: 30, size: '640x360' });

/** Starts the program on a fresh video, optionally with a stored theme, and waits until it plays. */
async function startPlaying({ theme } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-menus-'));
  const video = makeVideo(dir);
  const home = makeHome();
  if (theme) {
    fs.mkdirSync(dataFolder(home), { recursive: true });
    fs.writeFileSync(
      path.join(dataFolder(home), 'state.json'),
      JSON.stringify({ v: 2, settings: { themeMode: theme } }),
    );
  }
  const program = await launch({ home, args: [video] });
  await program.waitFor(
    `const v = document.querySelector('[data-testid="player-video"]'); return v && v.readyState >= 1`,
    20000,
  );
  return { program, video };
}

const VIDEO = '[data-testid="player-video"]';
const MAIN = '[data-menu-panel="main"]';
const SUB = '[data-menu-panel="sub"]';

/** Right-clicks the video at an offset from its centre; returns the pointer's window position. */
async function rightClickVideo(program, dx, dy) {
  const surface = await program.driver.findElement(By.css('[data-testid="video-surface"]'));
  const at = await program.run(
    `const r = arguments[0].getBoundingClientRect();
     return { x: Math.floor(r.left + r.width / 2) + arguments[1], y: Math.floor(r.top + r.height / 2) + arguments[2] };`,
    surface,
    dx,
    dy,
  );
  await program.driver.actions().move({ origin: surface, x: dx, y: dy }).contextClick().perform();
  await program.waitFor(`return !!document.querySelector('${MAIN}')`);
  return at;
}

/** The entry of an open panel whose label starts with `label`. */

async function hover(program, el) {
  await program.driver.actions().move({ origin: el }).perform();
}

// A panel still scaling in has its entries on the move under the pointer.

async function choose(program, panel, label) {
  await animationsSettled(program, panel);
  const el = await menuEntry(program, panel, label);
  await hover(program, el);
  await el.click();
}

/** Hovers an entry of the player menu until its submenu shows. */
async function openSubmenu(program, label) {
  await animationsSettled(program, MAIN);
  const el = await menuEntry(program, MAIN, label);
  const open = `return !!document.querySelector('${SUB}')`;
  for (let attempt = 0; ; attempt++) {
    await hover(program, el);
    try {
      return await program.waitFor(open, 5000);
    } catch (e) {
      // The pointer can arrive before the entry takes hover on a busy machine: leave and come back.
      if (attempt === 3) throw e;
      await program.driver.actions().move({ origin: el, x: 0, y: -30 }).perform();
    }
  }
}

/** Moves the pointer over the video so the control bar shows, then presses a control. */
async function pressControl(program, name) {
  const surface = await program.driver.findElement(By.css('[data-testid="video-surface"]'));
  await program.driver.actions().move({ origin: surface, x: -20, y: -20 }).perform();
  await program.driver.actions().move({ origin: surface, x: 0, y: 0 }).perform();
  const button = await program.driver.findElement(By.css(`button[aria-label="${name}"]`));
  await program.driver.wait(() => button.isDisplayed(), 3000);
  await button.click();
}

async function openMoreEntry(program, label) {
  await pressControl(program, 'More');
  await program.waitFor(`return !!document.querySelector('${MAIN}')`);
  await choose(program, MAIN, label);
}

const dialogText = (program) =>
  program.run(`const d = document.querySelector('[role="dialog"]'); return d ? d.innerText : null`);

async function closeDialog(program) {
  await program.driver.actions().sendKeys('\uE00C').perform(); // Escape
  await program.waitFor(`return !document.querySelector('[role="dialog"]')`);
}

test('menus: pointer placement, speed, sleep timer and copy path on the real program', async () => {
  const { program, video } = await startPlaying();
  try {
    // Right-click on the video: the player menu opens at the pointer, kept inside the window.
    const at = await rightClickVideo(program, -300, -150);
    const placed = await program.run(
      `const m = document.querySelector('${MAIN}');
       return { x: m.offsetLeft, y: m.offsetTop, h: m.offsetHeight, vh: innerHeight };`,
    );
    assert.equal(placed.x, at.x);
    assert.equal(placed.y, Math.max(8, Math.min(at.y, placed.vh - placed.h - 8)));
    const first = await program.run(
      `return document.querySelector('${MAIN} [role="menuitem"]').textContent`,
    );
    assert.match(first, /^(Play|Pause)Space$/);

    // Speed → 1.5× changes the element's rate.
    await openSubmenu(program, 'Speed');
    await shot(program, 'player-menu-speed');
    await choose(program, SUB, '1.5×');
    await program.waitFor(`return document.querySelector('${VIDEO}').playbackRate === 1.5`);
    assert.equal(await program.run(`return !!document.querySelector('${MAIN}')`), false);

    // The more menu's sleep timer, 15 minutes, then the dialog again.
    await openMoreEntry(program, 'Sleep timer');
    await program.waitFor(`return !!document.querySelector('[role="dialog"]')`);
    await program.driver.findElement(By.xpath(`//button[normalize-space()='15 min']`)).click();
    await program.waitFor(`return !document.querySelector('[role="dialog"]')`);
    await openMoreEntry(program, 'Sleep timer');
    await program.waitFor(`return !!document.querySelector('[role="dialog"]')`);
    const text = await dialogText(program);
    const left = /Playback stops in (\d+):(\d\d)/.exec(text);
    assert.ok(left, `no countdown in: ${text}`);
    assert.ok(Number(left[1]) * 60 + Number(left[2]) <= 14 * 60 + 59, left[0]);
    await closeDialog(program);

    // Copy path: the toast says so and the clipboard holds the path.
    await rightClickVideo(program, 0, 0);
    await openSubmenu(program, 'File');
    await choose(program, SUB, 'Copy file path');
    await program.waitFor(
      `return [...document.querySelectorAll('[role="status"]')].some((t) => t.textContent.includes('File path copied'))`,
    );
    const pasted = await program.run(
      `const box = document.createElement('textarea');
       document.body.appendChild(box);
       box.focus();
       document.execCommand('paste');
       const text = box.value;
       box.remove();
       return text;`,
    );
    assert.equal(pasted, video);
  } finally {
    await program.quit();
  }
});

// Only for the record: every dialog in both themes, with SHOTS set.
test('dialogs in light and dark', { skip: !SHOTS }, async () => {
  for (const theme of ['light', 'dark']) {
    const { program } = await startPlaying({ theme });
    try {
      await rightClickVideo(program, -300, -200);
      await openSubmenu(program, 'Audio');
      await shot(program, `${theme}-player-menu-audio`);
      await program.driver.actions().sendKeys('\uE00C').perform();

      const dialogs = [
        ['subs', () => pressControl(program, 'Subtitles (C)')],
        ['adjust', () => openMoreEntry(program, 'Video adjustments')],
        ['audio', () => openMoreEntry(program, 'Audio effects')],
        ['sleep', () => openMoreEntry(program, 'Sleep timer')],
        ['info', () => openMoreEntry(program, 'File info')],
        ['shortcuts', () => openMoreEntry(program, 'Keyboard shortcuts')],
      ];
      for (const [name, open] of dialogs) {
        await open();
        await program.waitFor(`return !!document.querySelector('[role="dialog"]')`);
        await shot(program, `${theme}-dialog-${name}`);
        await closeDialog(program);
      }
    } finally {
      await program.quit();
    }
  }
});
