// The front door on the real program: the library is synchronised with a private
// Videos folder, thumbnails are made and stored by the host, and the home tab keeps history.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { makeVideo } from '../lib/media.mjs';
import { clickText, dataFolder, launch, makeHome, sleep } from '../lib/program.mjs';

// Set LIBRARY_SHOTS to a folder to keep screenshots of the home and library screens.
const SHOTS = process.env.LIBRARY_SHOTS;

async function shot(program, name) {
  if (!SHOTS) return;
  // Card entrances and thumbnail fades settle first; endless ones (shimmer, spinner) never do.
  await program.waitFor(
    `return document.getAnimations().every((a) => a.playState !== 'running' || a.effect.getTiming().iterations === Infinity)`,
  );
  await sleep(300);
  fs.mkdirSync(SHOTS, { recursive: true });
  const png = await program.driver.takeScreenshot();
  fs.writeFileSync(path.join(SHOTS, `${name}.png`), Buffer.from(png, 'base64'));
}

const CARD = '[data-testid="library-card"]';
const thumbsFolder = (home) => path.join(home, '.cache/com.quillmark.orvena-player/thumbs');

function userWithVideos(names, { state } = {}) {
  const home = makeHome();
  const videos = path.join(home, 'Videos');
  for (const [name, options] of names)
    makeVideo(path.join(videos, name), { seconds: 6, ...options });
  if (state) {
    fs.mkdirSync(dataFolder(home), { recursive: true });
    fs.writeFileSync(path.join(dataFolder(home), 'state.json'), JSON.stringify({ v: 2, ...state }));
  }
  return { home, videos };
}

/** Resolves with the first toast text matching `pattern` seen within `ms`. */
async function toastMatching(program, pattern, ms = 20000) {
  return program.waitFor(
    `const t = document.querySelector('[role="status"]');
     return t && new RegExp(arguments[0]).test(t.textContent) ? t.textContent : null`,
    ms,
    pattern.source,
  );
}

/** Waits until the stored document satisfies `check`. */
async function waitSaved(home, check, ms = 20000) {
  const file = path.join(dataFolder(home), 'state.json');
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      if (check(JSON.parse(fs.readFileSync(file, 'utf8')))) return;
    } catch {
      // not written yet
    }
    await sleep(100);
  }
  throw new Error('the document was never saved as expected');
}

const countOf = (program, selector) =>
  program.run(`return document.querySelectorAll(arguments[0]).length`, selector);

async function waitCount(program, selector, n) {
  await program.waitFor(
    `return document.querySelectorAll(arguments[0]).length === arguments[1]`,
    30000,
    selector,
    n,
  );
}

const waitIdle = (program) =>
  program.waitFor(`return !document.querySelector('[data-testid="home-scanning"]')`);

/** Mean brightness (0-255) of a JPEG on disk, on the same 24 x 14 reduction the page uses. */
function fileBrightness(file) {
  const out = execFileSync(
    'convert',
    [file, '-resize', '24x14!', '-colorspace', 'Gray', '-format', '%[fx:mean*255]', 'info:'],
    {
      encoding: 'utf8',
    },
  );
  return Number(out);
}

test('first start: the Videos folder fills the library and every card gets a thumbnail', async () => {
  const { home } = userWithVideos([
    ['Alpha.mp4', {}],
    ['Beta.mp4', { size: '640x360' }],
    ['Dark start.mp4', { seconds: 10, darkUntil: 4 }],
    ['Phone.mp4', { size: '640x360', rotate: 90 }],
  ]);
  const program = await launch({ home });
  try {
    assert.equal(await toastMatching(program, /^Library: /), 'Library: 4 added');
    // No history and a full library: the library tab is the one shown.
    await waitCount(program, CARD, 4);
    assert.match(
      await program.run(
        `return document.querySelector('[data-testid="library-summary"]').textContent`,
      ),
      /^4 videos · [\d.]+ [KM]B$/,
    );

    // Each card shows the JPEG the host stored, through the local-file address.
    await program.waitFor(
      `const imgs = [...document.querySelectorAll('${CARD} img')];
       return imgs.length === 4 && imgs.every((i) => i.complete && i.naturalWidth === 320)`,
      60000,
    );
    // The phone clip stands upright: 320 wide and taller than wide.
    assert.equal(
      await program.run(
        `return [...document.querySelectorAll('${CARD}')].find((c) => c.dataset.path.endsWith('Phone.mp4')).querySelector('img').naturalHeight`,
      ),
      569,
    );
    // The host also gave each card its duration.
    assert.deepEqual(
      await program.run(
        `return [...document.querySelectorAll('${CARD}')].map((c) => c.querySelector('.tabular-nums')?.textContent ?? '').sort()`,
      ),
      ['0:06', '0:06', '0:06', '0:10'],
    );
    const jpegs = fs.readdirSync(thumbsFolder(home)).filter((f) => f.endsWith('.jpg'));
    assert.equal(jpegs.length, 4);
    for (const f of jpegs) {
      assert.deepEqual(
        [...fs.readFileSync(path.join(thumbsFolder(home), f)).subarray(0, 2)],
        [0xff, 0xd8],
      );
    }

    // The video that starts black was taken from a later, brighter point.
    const darkSrc = await program.run(
      `return [...document.querySelectorAll('${CARD}')].find((c) => c.dataset.path.endsWith('Dark start.mp4')).querySelector('img').src`,
    );
    const darkFile = decodeURIComponent(new URL(darkSrc).pathname);
    assert.ok(fs.existsSync(darkFile), darkFile);
    assert.ok(fileBrightness(darkFile) > 8, `brightness ${fileBrightness(darkFile)}`);
    await shot(program, 'library-grid-light');
  } finally {
    await program.quit();
  }
});

test('later starts: quiet when nothing changed, vanished thumbnails made again, refresh reports, a deleted file leaves', async () => {
  const { home, videos } = userWithVideos([
    ['One.mp4', {}],
    ['Two.mp4', {}],
    ['Three.mp4', {}],
  ]);
  let program = await launch({ home });
  try {
    await toastMatching(program, /^Library: 3 added$/);
    await waitIdle(program);
    await waitSaved(
      home,
      (doc) =>
        doc.library?.length === 3 &&
        Object.values(doc.thumbs ?? {}).filter((e) => e.thumb).length === 3,
      60000,
    );
  } finally {
    await program.quit();
  }
  // Stored thumbnails that vanish are captured again when their cards fail to show them.
  fs.rmSync(thumbsFolder(home), { recursive: true });

  program = await launch({ home });
  try {
    await waitCount(program, CARD, 3);
    await waitIdle(program);
    // The quiet start-up run has finished and found nothing to say.
    assert.equal(await countOf(program, '[role="status"]'), 0);
    await program.waitFor(
      `const imgs = [...document.querySelectorAll('${CARD} img')];
       return imgs.length === 3 && imgs.every((i) => i.complete && i.naturalWidth === 320)`,
      60000,
    );
    assert.equal(fs.readdirSync(thumbsFolder(home)).length, 3);

    await clickText(program, 'Refresh');
    assert.equal(await toastMatching(program, /Library/), 'Library is up to date');

    fs.rmSync(path.join(videos, 'Two.mp4'));
    await waitIdle(program);
    await clickText(program, 'Refresh');
    assert.equal(await toastMatching(program, /removed/), 'Library: 1 removed');
    await waitCount(program, CARD, 2);
    const names = await program.run(
      `return [...document.querySelectorAll('${CARD}')].map((c) => c.dataset.path)`,
    );
    assert.ok(names.every((p) => !p.endsWith('Two.mp4')));
  } finally {
    await program.quit();
  }
});

test('playing the third search result queues only the results', async () => {
  const { home } = userWithVideos(
    [
      ['Tập 1.mp4', {}],
      ['Tập 2.mp4', {}],
      ['Tập 3.mp4', {}],
      ['Other.mp4', {}],
    ],
    { state: { settings: { librarySort: 'name' } } },
  );
  const program = await launch({ home });
  try {
    await waitCount(program, CARD, 4);
    const search = await program.driver.findElement(By.css('input[type="search"]'));
    await search.sendKeys('tap');
    await waitCount(program, CARD, 3);
    const cards = await program.driver.findElements(By.css(CARD));
    await cards[2].click();
    await program.waitFor(
      `const v = document.querySelector('[data-testid="player-video"]'); return v && v.readyState >= 1`,
    );
    await program.driver.actions().sendKeys('q').perform();
    const queued = await program.waitFor(
      `const rows = [...document.querySelectorAll('[data-queue-index]')];
       return rows.length ? rows.map((r) => r.textContent) : null`,
    );
    assert.equal(queued.length, 3);
    assert.ok(
      queued.every((text) => text.includes('Tập')),
      String(queued),
    );
    assert.match(
      await program.run(
        `return document.querySelector('[data-queue-index][aria-current]').textContent`,
      ),
      /Tập 3/,
    );
  } finally {
    await program.quit();
  }
});

test('history: recently opened, continue watching when stopped half way, and clearing it', async () => {
  const { home } = userWithVideos([['Half way.mp4', { seconds: 20 }]]);
  const program = await launch({ home });
  try {
    await waitCount(program, CARD, 1);
    await waitIdle(program);
    await (await program.driver.findElement(By.css(CARD))).click();
    await program.waitFor(
      `const v = document.querySelector('[data-testid="player-video"]'); return v && v.readyState >= 2`,
    );
    await program.run(
      `const v = document.querySelector('[data-testid="player-video"]'); v.pause(); v.currentTime = 10;`,
    );
    await program.waitFor(
      `const v = document.querySelector('[data-testid="player-video"]'); return !v.seeking && Math.abs(v.currentTime - 10) < 0.5`,
    );
    await (
      await program.driver.findElement(
        By.css('[data-testid="player-top-bar"] button[aria-label="Back"]'),
      )
    ).click();

    // With history the home tab is shown, the video in both sections.
    await program.waitFor(
      `return !!document.querySelector('[data-testid="continue-watching"] [data-testid="recent-card"]')`,
    );
    assert.equal(
      await countOf(program, '[data-testid="recently-opened"] [data-testid="recent-card"]'),
      1,
    );
    assert.match(
      await program.run(`return document.querySelector('[data-testid="recent-card"]').textContent`),
      /Half way\.mp40:1\d · just now/,
    );
    // The capture held back while the player had the screen has run since.
    await program.waitFor(
      `const imgs = [...document.querySelectorAll('[data-testid="recent-card"] img')];
       return imgs.length === 2 && imgs.every((i) => i.complete && i.naturalWidth > 0)`,
    );
    await shot(program, 'home-recents-light');

    await clickText(program, 'Clear history');
    await clickText(program, 'Clear');
    // Without history the library is the tab to show.
    await program.waitFor(`return !!document.querySelector('[data-testid="library-tab"]')`);
    assert.equal(await countOf(program, '[data-testid="recent-card"]'), 0);
    await clickText(program, 'Home', '[data-testid="home-screen"] button');
    await program.waitFor(`return !!document.querySelector('[data-testid="welcome"]')`);
  } finally {
    await program.quit();
  }
});

test('a first start with no history and an empty library shows the welcome panel', async () => {
  const { home } = userWithVideos([]);
  const program = await launch({ home });
  try {
    await program.waitFor(`return !!document.querySelector('[data-testid="welcome"]')`);
    await waitIdle(program);
    assert.match(
      await program.run(`return document.querySelector('[data-testid="welcome"]').textContent`),
      /Orvena/,
    );
    await shot(program, 'home-welcome-light');
    await clickText(program, 'Library');
    await program.waitFor(`return !!document.querySelector('[data-testid="library-empty"]')`);
    assert.match(
      await program.run(
        `return document.querySelector('[data-testid="library-empty"]').textContent`,
      ),
      /scans your Videos folder/,
    );
  } finally {
    await program.quit();
  }
});

test(
  'screens for a look, light and dark',
  { skip: !SHOTS && 'set LIBRARY_SHOTS to take them' },
  async () => {
    const names = [
      'Holiday 2024.mp4',
      'Tập 1.mp4',
      'Tập 2.mp4',
      'Concert.mp4',
      'Cooking class.mp4',
    ];
    for (const theme of ['light', 'dark']) {
      const { home, videos } = userWithVideos(
        names.map((n, i) => [n, { seconds: 8 + i * 7, size: '640x360' }]),
      );
      const now = Date.now();
      const recents = names.slice(0, 4).map((name, i) => ({
        path: path.join(videos, name),
        name,
        size: fs.statSync(path.join(videos, name)).size,
        at: now - [90_000, 3 * 3600_000, 26 * 3600_000, 40 * 86400_000][i],
        dur: 8 + i * 7,
      }));
      const progress = Object.fromEntries(
        recents
          .slice(0, 2)
          .map((r) => [r.path.replace(/\//g, '\\'), { pos: r.dur / 2, dur: r.dur, at: now }]),
      );
      fs.mkdirSync(dataFolder(home), { recursive: true });
      fs.writeFileSync(
        path.join(dataFolder(home), 'state.json'),
        JSON.stringify({ v: 2, settings: { themeMode: theme }, recents, progress }),
      );
      const program = await launch({ home });
      try {
        await program.waitFor(
          `const imgs = [...document.querySelectorAll('[data-testid="recent-card"] img')];
         return imgs.length === 6 && imgs.every((i) => i.complete && i.naturalWidth > 0)`,
          90000,
        );
        await shot(program, `home-recents-${theme}`);
        await clickText(program, `Library (${names.length})`, '[data-testid="home-screen"] button');
        await program.waitFor(
          `const imgs = [...document.querySelectorAll('${CARD} img')];
         return imgs.length === ${names.length} && imgs.every((i) => i.complete && i.naturalWidth > 0)`,
          90000,
        );
        await shot(program, `library-grid-${theme}`);
        await (await program.driver.findElement(By.css('button[aria-label="List view"]'))).click();
        await waitCount(program, '[data-testid="library-row"]', names.length);
        await shot(program, `library-list-${theme}`);
        await clickText(program, 'Home', '[data-testid="home-screen"] button');
        await clickText(program, 'Clear history');
        await clickText(program, 'Clear');
        await clickText(program, 'Home', '[data-testid="home-screen"] button');
        await program.waitFor(`return !!document.querySelector('[data-testid="welcome"]')`);
        await shot(program, `home-welcome-${theme}`);
      } finally {
        await program.quit();
      }
    }
  },
);
