import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { dataFolder, launch, makeHome, menuEntry } from "../lib/program.mjs";
import { makeTrackedVideo } from "../lib/media.mjs";
import { shotKeeper } from '../lib/screen.mjs';

// Where the looks of the dialogs are kept when asked for (the real X screen).
const SHOTS = process.env.FILE_INFO_SHOTS;
const keepShot = shotKeeper(SHOTS, '');

const VIDEO = '[data-testid="player-video"]';
const MAIN = '[data-menu-panel="main"]';
const SUB = '[data-menu-panel="sub"]';
const DIALOG = '[role="dialog"]';


const settled = (p, selector) =>
  p.waitFor(
    `const el = document.querySelector(arguments[0]);
     return el && el.getAnimations({ subtree: true }).every((a) => a.playState !== 'running')`,
    15000,
    selector,
  );

/** The radio rows of the open dialog's group `name`: label and checked state. */
const rows = (p, name) =>
  p.run(
    `return [...document.querySelectorAll('${DIALOG} [role="radiogroup"][aria-label="' + arguments[0] + '"] [role="radio"]')]
       .map((e) => [e.textContent.trim(), e.getAttribute('aria-checked') === 'true'])`,
    name,
  );


/** Right-clicks the video, opens the submenu `label` and chooses `entry` in it. */
async function fromPlayerMenu(p, label, entry) {
  const surface = await p.driver.findElement(
    By.css('[data-testid="video-surface"]'),
  );
  await p.driver
    .actions()
    .move({ origin: surface, x: -150, y: -120 })
    .contextClick()
    .perform();
  await settled(p, MAIN);
  const parent = await menuEntry(p, MAIN, label);
  for (let attempt = 0; ; attempt++) {
    await p.driver.actions().move({ origin: parent }).perform();
    try {
      await p.waitFor(`return !!document.querySelector('${SUB}')`, 5000);
      break;
    } catch (e) {
      // The pointer can arrive before the entry takes hover on a busy machine.
      if (attempt === 3) throw e;
      await p.driver.actions().move({ origin: parent, x: 0, y: -30 }).perform();
    }
  }
  await settled(p, SUB);
  const el = await menuEntry(p, SUB, entry);
  await p.driver.actions().move({ origin: el }).perform();
  await el.click();
  await settled(p, DIALOG);
}

async function closeDialog(p) {
  await p.driver.actions().sendKeys("\uE00C").perform();
  await p.waitFor(`return !document.querySelector('${DIALOG}')`);
}

test("file info and the track lists name what the file holds, and the forced track is chosen", async () => {
  const home = makeHome();
  const video = makeTrackedVideo(path.join(home, "Cut.mkv"), {
    seconds: 12,
    audio: [
      { language: "eng", title: "Director" },
      { language: "vie", codec: "ac3" },
    ],
    subs: [
      { language: "eng", cues: [[0.5, 11, "Every line"]] },
      {
        language: "eng",
        title: "Signs",
        forced: true,
        cues: [[0.5, 11, "Only the sign"]],
      },
    ],
  });
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), "state.json"),
    JSON.stringify({ v: 2, settings: { language: "en" } }),
  );

  const p = await launch({ home, args: [video] });
  try {
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );
    // English heard and English preferred: the forced English lines, not the full track.
    await p.waitFor(
      `const cue = document.querySelector('[data-testid="subtitle-cue"]');
       return !!cue && cue.textContent.trim() === 'Only the sign'`,
      30000,
    );
    await p.run(`document.querySelector('${VIDEO}').pause()`);

    await p.driver.actions().sendKeys("i").perform();
    await settled(p, DIALOG);
    const info = await p.waitFor(
      `const d = document.querySelector('${DIALOG}');
       return !!d && d.querySelectorAll('section').length >= 5 && d.innerText`,
      15000,
    );
    for (const expected of [
      /Container\s+Matroska/,
      /Bit rate\s+[\d.]+ [kM]b\/s/,
      /Video 1\s+Codec\s+H\.264 \(/,
      /Resolution\s+320 × 240/,
      /Frame rate\s+25 fps/,
      /Audio 1\s+Codec\s+AAC \(LC\)\s+Channels\s+mono · 1 channel\s+Sample rate\s+44\.1 kHz\s+Language\s+English\s+Title\s+Director/,
      /Audio 2\s+Codec\s+AC-3\s+Channels\s+mono · 1 channel\s+Sample rate\s+44\.1 kHz\s+Language\s+Vietnamese/,
      /Subtitle 2 · Forced\s+Codec\s+SubRip\s+Language\s+English\s+Title\s+Signs/,
    ]) {
      assert.match(info, expected);
    }
    await keepShot("file-info");
    const button = await p.waitFor(
      `return [...document.querySelectorAll('${DIALOG} button')].find((b) => b.textContent.trim() === 'Copy all') || null`,
    );
    await button.click();
    await p.waitFor(
      `const s = document.querySelector('[role="status"]'); return !!s && /File info copied/.test(s.textContent)`,
      10000,
    );
    await closeDialog(p);

    await fromPlayerMenu(p, "Audio", "Audio effects");
    assert.deepEqual(await rows(p, "Audio track"), [
      ["Director (English)", true],
      ["Vietnamese", false],
    ]);
    await keepShot("audio-dialog");
    await closeDialog(p);

    await fromPlayerMenu(p, "Subtitles", "Subtitle settings");
    assert.deepEqual(await rows(p, "Subtitles"), [
      ["Off", false],
      ["English", false],
      ["Signs (English) · Forced", true],
    ]);
    await keepShot("subtitle-dialog");
    await closeDialog(p);
  } finally {
    await p.quit();
  }
});
