import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { animationsSettled, dataFolder, launch, makeHome, menuEntry } from '../lib/program.mjs';
import { makeTrackedVideo } from '../lib/media.mjs';
import { shotKeeper } from '../lib/screen.mjs';

// Where the looks of the track lists are kept (the real X screen, menus and dialogs included).
const SHOTS = process.env.TRACK_SHOTS ?? '/work/shots';
const keepShot = shotKeeper(SHOTS, 'tracks-');

const VIDEO = '[data-testid="player-video"]';
const MAIN = '[data-menu-panel="main"]';
const SUB = '[data-menu-panel="sub"]';
const DIALOG = '[role="dialog"]';

// A cue every two seconds for the whole video: this engine stalls on a seek in a Matroska file
// whose subtitle stream has ended long before the picture.
const everyTwo = (word, seconds) =>
  Array.from({ length: seconds / 2 }, (_, i) => [i * 2 + 0.5, i * 2 + 1.5, `${word} ${i + 1}`]);



/** The labels of an open menu panel's entries or a dialog's radio rows, with their checked state. */
const entries = (p, selector, role) =>
  p.run(
    `return [...document.querySelectorAll(arguments[0] + ' ' + arguments[1])]
       .map((e) => [e.textContent.trim(), e.getAttribute('aria-checked') === 'true'])`,
    selector,
    role,
  );


/** Right-clicks the video and opens the player menu's submenu `label`. */
async function openSubmenu(p, label) {
  const surface = await p.driver.findElement(By.css('[data-testid="video-surface"]'));
  await p.driver.actions().move({ origin: surface, x: -150, y: -120 }).contextClick().perform();
  await p.waitFor(`return !!document.querySelector('${MAIN}')`);
  await animationsSettled(p, MAIN);
  const el = await menuEntry(p, MAIN, label);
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

async function chooseIn(p, panel, label) {
  const el = await menuEntry(p, panel, label);
  await p.driver.actions().move({ origin: el }).perform();
  await el.click();
}

async function closeDialog(p) {
  await p.driver.actions().sendKeys('\uE00C').perform();
  await p.waitFor(`return !document.querySelector('${DIALOG}')`);
}

// The overlay's text and the video's time, once the text starts with arguments[0].
const overlayStarts = `const v = document.querySelector('${VIDEO}');
  const cue = document.querySelector('[data-testid="subtitle-cue"]');
  const text = cue ? cue.textContent.trim() : '';
  return text.startsWith(arguments[0]) && { t: v.currentTime, text };`;

const audioState = `return [...document.querySelector('${VIDEO}').audioTracks].map((t) => t.enabled)`;

// The overlay's text and colour, and the video's time, once it reads arguments[0].
const overlayShows = `const v = document.querySelector('${VIDEO}');
  const cue = document.querySelector('[data-testid="subtitle-cue"]');
  const text = cue ? cue.textContent.trim() : '';
  const overlay = document.querySelector('[data-testid="subtitle-overlay"]');
  return text === arguments[0] && { t: v.currentTime, text,
    color: overlay ? getComputedStyle(overlay).color : '' };`;

test('a Matroska file’s own audio and subtitle tracks are listed, chosen, shown and remembered', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const video = makeTrackedVideo(path.join(film, 'Movie.mkv'), {
    seconds: 30,
    audio: [
      { language: 'eng', frequency: 440 },
      { language: 'vie', title: 'Lồng tiếng', frequency: 880 },
    ],
    subs: [
      { language: 'eng', cues: everyTwo('English', 30) },
      { language: 'vie', title: 'Phụ đề', cues: everyTwo('Tiếng Việt', 30) },
    ],
  });
  // A file next to the video in a language nobody asked for: listed first, not chosen.
  fs.writeFileSync(path.join(film, 'Movie.de.srt'), '1\n00:00:00,500 --> 00:00:01,500\nHallo\n');
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({ v: 2, settings: { language: 'en', sub: { color: '#FFE45C', size: 120 } } }),
  );

  const p = await launch({ home, args: [video] });
  try {
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );

    // English interface: the English audio (the default) and the file's English subtitles,
    // which the host reads out of the file and the page draws itself: the engine's own text
    // tracks stay off.
    assert.deepEqual(await p.run(audioState), [true, false]);
    const first = await p.waitFor(overlayShows, 30000, 'English 2');
    assert.equal(first.color, 'rgb(255, 228, 92)');
    assert.deepEqual(
      await p.run(`return [...document.querySelector('${VIDEO}').textTracks].map((t) => t.mode)`),
      ['disabled', 'disabled'],
    );
    // Cues arrive as playback reaches them; the timing below needs this one read.
    await p.waitFor(overlayShows, 30000, 'English 3');

    // The subtitle list: off, the file next to the video, then the video's own tracks.
    await openSubmenu(p, 'Subtitles');
    assert.deepEqual((await entries(p, SUB, '[role^="menuitem"]')).slice(0, 4), [
      ['Off', false],
      ['de.srt', false],
      ['English', true],
      ['Phụ đề (Vietnamese)', false],
    ]);
    await chooseIn(p, SUB, 'Subtitle settings');
    await p.waitFor(`return !!document.querySelector('${DIALOG} [role="radio"]')`);
    // The main line's choice; the secondary line's list follows it.
    assert.deepEqual(await entries(p, DIALOG, '[aria-label="Subtitles"] [role="radio"]'), [
      ['Off', false],
      ['de.srt', false],
      ['English', true],
      ['Phụ đề (Vietnamese)', false],
    ]);
    await keepShot('subtitles');
    await closeDialog(p);

    // With the delay at +0.3 s a cue of the file (English 3 from 4.5 s, moved by the
    // container's 23 ms audio lead-in) shows 0.3 s later, paused at fixed times.
    await p.run(`document.querySelector('${VIDEO}').pause()`);
    for (let i = 0; i < 3; i++) await p.driver.actions().sendKeys('h').perform();
    await p.waitFor(
      `const el = document.querySelector('[role="status"]'); return !!el && /0[.,]3 s/.test(el.textContent)`,
    );
    for (const [time, expected] of [
      [4.7, ''],
      [4.9, 'English 3'],
      [5.75, 'English 3'],
      [5.9, ''],
    ]) {
      await p.run(`document.querySelector('${VIDEO}').currentTime = arguments[0]`, time);
      const s = await p.waitFor(overlayShows, 20000, expected).catch(() => null);
      assert.ok(s, `at ${time} s the overlay is not "${expected}"`);
      assert.ok(Math.abs(s.t - time) < 0.01, `at ${s.t} s instead of ${time} s`);
      if (time === 5.75) await keepShot('overlay');
    }
    await p.run(`document.querySelector('${VIDEO}').play()`);

    // The audio tracks in the player menu; the second one switches in place.
    await openSubmenu(p, 'Audio');
    assert.deepEqual((await entries(p, SUB, '[role^="menuitem"]')).slice(0, 2), [
      ['English', true],
      ['Lồng tiếng (Vietnamese)', false],
    ]);
    await keepShot('audio-menu');
    const before = await p.run(`return document.querySelector('${VIDEO}').currentTime`);
    await chooseIn(p, SUB, 'Lồng tiếng');
    await p.waitFor(`const a = ${audioState.replace('return ', '')}; return a[1] && !a[0]`, 10000);
    const after = await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return v.currentTime > arguments[0] + 0.5 && v.currentTime`,
      20000,
      before,
    );
    assert.ok(after - before < 10, `the switch moved the video from ${before} s to ${after} s`);

    // The audio dialog lists them too, the chosen one checked.
    await openSubmenu(p, 'Audio');
    await chooseIn(p, SUB, 'Audio effects');
    await p.waitFor(`return !!document.querySelector('${DIALOG} [role="radio"]')`);
    assert.deepEqual(await entries(p, DIALOG, '[role="radio"]'), [
      ['English', false],
      ['Lồng tiếng (Vietnamese)', true],
    ]);
    await keepShot('audio-dialog');
    await closeDialog(p);

    // Subtitles: the second track of the file; then close the video and open it again.
    await openSubmenu(p, 'Subtitles');
    await chooseIn(p, SUB, 'Phụ đề');
    await p.waitFor(overlayStarts, 30000, 'Tiếng Việt');
    const surface = await p.driver.findElement(By.css('[data-testid="video-surface"]'));
    await p.driver.actions().move({ origin: surface, x: -150, y: -120 }).contextClick().perform();
    await p.waitFor(`return !!document.querySelector('${MAIN}')`);
    await animationsSettled(p, MAIN);
    await chooseIn(p, MAIN, 'Close video');
    await p.waitFor(`return !document.querySelector('${VIDEO}')`);

    // Kept with the video's progress in the saved document…
    const saved = await p.waitFor(
      `return window.__orvena.invoke('load_state', {}).then((text) => {
         const doc = JSON.parse(text || '{}');
         return Object.values(doc.progress || {}).find((e) => e.tracks && e.tracks.sub) || null;
       })`,
      15000,
    );
    // The +0.3 s set with H above is kept with the choice (and the rate sync by ear would set).
    assert.deepEqual(saved.tracks, { audio: 1, sub: '#1', delay: 300, scale: 1 });

    // …and back when the video is opened again from the home screen.
    const card = await p.driver.findElement(By.css('[data-testid="recent-card"]'));
    await card.click();
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );
    await p.waitFor(`const a = ${audioState.replace('return ', '')}; return a[1] && !a[0]`, 10000);
    await p.waitFor(overlayStarts, 30000, 'Tiếng Việt');
    await openSubmenu(p, 'Subtitles');
    assert.deepEqual((await entries(p, SUB, '[role^="menuitem"]'))[3], [
      'Phụ đề (Vietnamese)',
      true,
    ]);
  } finally {
    await p.quit();
  }
});

test('an MP4 file’s mov_text track is listed by its language in Vietnamese and its cues are shown', async () => {
  const home = makeHome();
  const film = path.join(home, 'Phim');
  fs.mkdirSync(film, { recursive: true });
  const video = makeTrackedVideo(path.join(film, 'Clip.mp4'), {
    seconds: 20,
    audio: [{ language: 'eng' }],
    subs: [{ language: 'fra', cues: everyTwo('Bonjour', 20) }],
  });
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({ v: 2, settings: { language: 'vi' } }),
  );

  const p = await launch({ home, args: [video] });
  try {
    await p.waitFor(
      `const v = document.querySelector('${VIDEO}'); return !!v && v.readyState >= 1`,
    );
    // No track in Vietnamese: the first one is chosen, and its cues reach the overlay.
    await p.waitFor(overlayShows, 30000, 'Bonjour 2');
    await openSubmenu(p, 'Phụ đề');
    assert.deepEqual((await entries(p, SUB, '[role^="menuitem"]')).slice(0, 2), [
      ['Tắt', false],
      ['Tiếng Pháp', true],
    ]);
    // One audio track: nothing to choose, the submenu starts with its usual entries.
    await p.driver.actions().sendKeys('\uE00C').perform();
    await p.waitFor(`return !document.querySelector('${MAIN}')`);
    await openSubmenu(p, 'Âm thanh');
    assert.equal((await entries(p, SUB, '[role^="menuitem"]'))[0][0].startsWith('Tắt tiếng'), true);
  } finally {
    await p.quit();
  }
});

// Three tracks of the file's own in each subtitle format: the Vietnamese interface chooses the
// last, then the subtitle menu switches to the second mid-video. The engine's pipeline hands
// the page the cues of its first text stream only, whichever is chosen (and lists no WebVTT
// track of a Matroska file), so the host reads the chosen stream out of the file itself.
test('every embedded subtitle track shows its cues, chosen at the start or switched to mid-video', async () => {
  const cases = [
    ['SubRip.mkv', {}],
    ['ASS.mkv', { subCodec: 'ass' }],
    ['WebVTT.mkv', { subCodec: 'webvtt' }],
    ['movtext.mp4', {}],
  ];
  const rows = [];
  try {
    for (const [name, how] of cases) {
      const home = makeHome();
      const video = makeTrackedVideo(path.join(home, 'Videos', name), {
        seconds: 24,
        ...how,
        audio: [{ language: 'eng' }],
        subs: [
          { language: 'eng', cues: everyTwo('English', 24) },
          { language: 'fra', cues: everyTwo('Bonjour', 24) },
          { language: 'vie', cues: everyTwo('Tiếng Việt', 24) },
        ],
      });
      fs.mkdirSync(dataFolder(home), { recursive: true });
      fs.writeFileSync(
        path.join(dataFolder(home), 'state.json'),
        // ASS streams are drawn by the styled renderer; the plain lines read here need the
        // user's override of their styles.
        JSON.stringify({
          v: 2,
          settings: { language: 'vi', ...(how.subCodec === 'ass' && { sub: { assOverride: true } }) },
        }),
      );
      const row = { name, first: 'no cue', switched: 'no cue' };
      rows.push(row);
      const p = await launch({ home, args: [video] });
      try {
        const first = await p.waitFor(overlayStarts, 30000, 'Tiếng Việt').catch(() => null);
        if (first) row.first = `${first.text} at ${first.t.toFixed(1)} s`;
        await openSubmenu(p, 'Phụ đề');
        const listed = (await entries(p, SUB, '[role^="menuitem"]')).map(([label]) => label);
        const french = listed.find((l) => l.startsWith('Tiếng Pháp'));
        if (!french) {
          row.switched = `not listed (${listed.slice(0, 5).join(', ')})`;
          continue;
        }
        await chooseIn(p, SUB, french);
        const at = await p.run(`return document.querySelector('${VIDEO}').currentTime`);
        const switched = await p.waitFor(overlayStarts, 30000, 'Bonjour').catch(() => null);
        if (switched) {
          row.switched = `${switched.text} at ${switched.t.toFixed(1)} s (chosen at ${at.toFixed(1)} s)`;
          // Cue n runs from 2n - 1.5 s: the one shown is current, not one from before the switch.
          const n = Number(switched.text.split(' ').pop());
          if (2 * n - 0.5 < at) row.switched += ' is from before the switch';
        }
      } finally {
        await p.quit();
      }
    }
  } finally {
    console.log('file          chosen at the start (3rd track)   switched to the 2nd');
    for (const r of rows) console.log(`${r.name.padEnd(13)} ${r.first.padEnd(33)} ${r.switched}`);
  }
  assert.deepEqual(
    rows
      .filter(
        (r) =>
          r.first === 'no cue' ||
          !/^Bonjour \d+ at [\d.]+ s \(chosen at [\d.]+ s\)$/.test(r.switched),
      )
      .map((r) => r.name),
    [],
  );
});
