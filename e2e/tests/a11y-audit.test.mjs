// The accessibility audit: axe-core runs inside the real program on every screen, menu and
// dialog, one launch walking through them all. No violation of serious or critical impact is
// allowed; the figures of each screen are printed for the record.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { makeVideo } from '../lib/media.mjs';
import { ROOT, dataFolder, launch, makeHome } from '../lib/program.mjs';

// The page's own message tables, for finding controls by what they say in either language.
function messages(lang) {
  const file = path.join(ROOT, 'page/core/i18n', `${lang}.ts`);
  const text = fs.readFileSync(file, 'utf8');
  return Object.fromEntries(
    [...text.matchAll(/^\s+(\w+):\s*'((?:[^'\\]|\\.)*)',?$/gm)].map((m) => [m[1], m[2]]),
  );
}
// The labels of the run in progress.
let L;

const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
const IMPACTS = ['critical', 'serious', 'moderate', 'minor'];
const FAILING = new Set(['critical', 'serious']);

const ESCAPE = '\uE00C';
const MENU = '[data-menu-panel]';
const MAIN = '[data-menu-panel="main"]';
const SUB = '[data-menu-panel="sub"]';
const DIALOG = '[role="dialog"]';
const SCRIM = '[data-testid="dialog-scrim"]';
const SURFACE = '[data-testid="video-surface"]';
const PANEL = '[data-testid="playlist-panel"]';

/** Runs axe-core on `scope` (selectors, the whole document when empty) once the page is still. */
async function audit(program, scope = []) {
  // Entrances (scale, rise, fade) change colours and boxes while they run, and one may start
  // a frame after the last has ended; endless ones (a spinner, a shimmer) are left alone.
  await program.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const moving = () => document.getAnimations().filter((a) =>
       (a.playState === 'running' || a.pending) && a.effect.getTiming().iterations !== Infinity);
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     (async () => {
       for (let still = 0; still < 3; ) {
         const running = moving();
         if (running.length === 0) {
           still++;
           await frame();
           continue;
         }
         still = 0;
         await Promise.race([
           Promise.all(running.map((a) => a.finished.catch(() => {}))),
           new Promise((r) => setTimeout(r, 2000)),
         ]);
       }
     })().then(done);`,
  );
  if (!(await program.run(`return !!window.axe`))) await program.run(AXE_SOURCE);
  const result = await program.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const scope = arguments[0];
     const context = scope.length ? { include: scope.map((s) => [s]) } : document;
     axe.run(context, { resultTypes: ['violations', 'incomplete'] }).then(
       (r) => done({
         passes: r.passes.length,
         incomplete: r.incomplete.map((i) => ({
           id: i.id,
           nodes: i.nodes.map((n) => n.target.join(' ')),
           why: [...new Set(i.nodes.flatMap((n) => n.any.map((c) => c.message)))].join('; '),
         })),
         violations: r.violations.map((v) => ({
           id: v.id,
           impact: v.impact,
           help: v.help,
           nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary })),
         })),
       }),
       (e) => done({ error: String(e && e.message) }));`,
    scope,
  );
  if (result.error) throw new Error(`axe: ${result.error}`);
  return result;
}

async function until(program, css, present = true) {
  await program.waitFor(
    `return ${present ? '' : '!'}document.querySelector(arguments[0])`,
    20000,
    css,
  );
}

async function click(program, css) {
  await until(program, css);
  await program.driver.findElement(By.css(css)).click();
}

/** Clicks the button inside `scope` whose text or accessible name starts with `label`. */
async function clickButton(program, label, scope = 'body') {
  const el = await program.waitFor(
    `return [...document.querySelectorAll(arguments[0] + ' button')].find((b) =>
       b.textContent.trim().startsWith(arguments[1]) ||
       (b.getAttribute('aria-label') || '').startsWith(arguments[1])) || null`,
    20000,
    scope,
    label,
  );
  await el.click();
}

// The web driver releases a right button as a left one, which clicks what lies beneath
// (playing a card, pausing the video); the menu is asked for the way the engine does it.
async function contextMenu(program, css) {
  await until(program, css);
  await program.run(
    `const el = document.querySelector(arguments[0]);
     const r = el.getBoundingClientRect();
     el.dispatchEvent(new MouseEvent('contextmenu', {
       bubbles: true, cancelable: true, button: 2,
       clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));`,
    css,
  );
  await until(program, MAIN);
}

// Escape closes one level at a time: an open submenu first, then its menu.
async function escape(program, gone) {
  for (let level = 0; ; level++) {
    await program.driver.actions().sendKeys(ESCAPE).perform();
    try {
      return await program.waitFor(`return !document.querySelector(arguments[0])`, 3000, gone);
    } catch (e) {
      if (level === 2) throw e;
    }
  }
}

/** The entry of an open menu panel whose label starts with `label`. */
async function entry(program, panel, label) {
  return program.waitFor(
    `return [...document.querySelectorAll(arguments[0] + ' [role^="menuitem"]')]
       .find((e) => e.textContent.startsWith(arguments[1])) || null`,
    10000,
    panel,
    label,
  );
}

/** Hovers the main panel's entry `label` until its submenu shows. */
async function openSubmenu(program, label) {
  const el = await entry(program, MAIN, label);
  for (let attempt = 0; ; attempt++) {
    await program.driver.actions().move({ origin: el }).perform();
    try {
      return await program.waitFor(`return !!document.querySelector('${SUB}')`, 5000);
    } catch (e) {
      // A busy machine can move the pointer before the entry takes hover: leave and come back.
      if (attempt === 3) throw e;
      await program.driver.actions().move({ origin: el, x: 0, y: -30 }).perform();
    }
  }
}

const submenuLabels = (program) =>
  program.run(
    `return [...document.querySelectorAll('${MAIN} [aria-haspopup="menu"]:not([aria-disabled])')]
       .map((e) => e.textContent.trim())`,
  );

async function moreMenu(program) {
  await clickButton(program, L.more, '[data-testid="player-screen"]');
  await until(program, MAIN);
}

async function moreEntry(program, label) {
  await moreMenu(program);
  await (await entry(program, MAIN, label)).click();
  await until(program, DIALOG);
}

// The walk: each row gets somewhere from where the previous one left, is audited there
// (the whole page, or only what `scope` names for the layers drawn over a screen), and then
// `leave` takes it back. A row with `each` audits one sub-row per name it returns.
const SCREENS = [
  {
    name: 'library (grid)',
    async reach(p) {
      await p.waitFor(
        `return document.querySelectorAll('[data-testid="library-card"]').length === 4`,
      );
      await until(p, '[data-testid="home-scanning"]', false);
    },
  },
  {
    name: 'library sort menu',
    scope: [MENU],
    reach: (p) => clickButton(p, L.sortDate, '[data-testid="library-tab"]'),
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'library item menu',
    scope: [MENU],
    reach: (p) => contextMenu(p, '[data-testid="library-card"]'),
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'library (list)',
    async reach(p) {
      await click(p, `[data-testid="library-tab"] button[aria-label="${L.viewList}"]`);
      await until(p, '[data-testid="library-row"]');
    },
  },
  {
    name: 'home (first use)',
    async reach(p) {
      await clickButton(p, L.home, '[data-testid="home-screen"] header');
      await until(p, '[data-testid="welcome"]');
    },
  },
  ...['appearance', 'playback', 'library', 'subtitles', 'window', 'data', 'about'].map(
    (section, i, all) => ({
      name: `settings: ${section}`,
      async reach(p) {
        if (i === 0) await click(p, `button[aria-label="${L.settings}"]`);
        await click(p, `[data-testid="settings-rail"] [data-section="${section}"]`);
        await until(p, `[data-section="${section}"][aria-current="page"]`);
      },
      leave: i === all.length - 1 ? (p) => click(p, `button[aria-label="${L.back}"]`) : undefined,
    }),
  ),
  {
    name: 'player with playlist',
    async reach(p) {
      await clickButton(p, L.library, '[data-testid="home-screen"] header');
      await click(p, '[data-testid="library-row"][data-path$="Alpha.mp4"]');
      await p.waitFor(
        `const v = document.querySelector('[data-testid="player-video"]');
         return v && v.readyState >= 2 && !v.paused`,
      );
      // Paused, the bars stay on screen for as long as the audit takes. By its key: the bars
      // may already have faded on a busy machine, and a click would land on the video.
      await p.driver.actions().sendKeys(' ').perform();
      await p.waitFor(`return document.querySelector('[data-testid="player-video"]').paused`);
      await clickButton(p, L.queue, '[data-testid="player-screen"]');
      await until(p, `${PANEL} [role="listitem"]`);
    },
  },
  {
    name: 'player menu',
    scope: [MENU],
    reach: (p) => contextMenu(p, SURFACE),
    each: submenuLabels,
    reachEach: openSubmenu,
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'more menu',
    scope: [MENU],
    reach: moreMenu,
    each: submenuLabels,
    reachEach: openSubmenu,
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'speed menu',
    scope: [MENU],
    reach: (p) =>
      clickButton(p, L.speed, '[data-testid="player-screen"]').then(() => until(p, MAIN)),
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'playlist item menu',
    scope: [MENU],
    reach: (p) => contextMenu(p, `${PANEL} [role="listitem"]:not([aria-current])`),
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'subtitle dialog',
    scope: [SCRIM],
    async reach(p) {
      await clickButton(p, L.subtitles, '[data-testid="player-screen"]');
      await until(p, DIALOG);
    },
    leave: (p) => escape(p, DIALOG),
  },
  ...[
    ['adjust', 'videoAdjust'],
    ['audio', 'audioFx'],
    ['sleep', 'sleepTimer'],
    ['info', 'fileInfo'],
    ['shortcuts', 'shortcuts'],
  ].map(([name, key]) => ({
    name: `${name} dialog`,
    scope: [SCRIM],
    reach: (p) => moreEntry(p, L[key]),
    leave: (p) => escape(p, DIALOG),
  })),
  {
    name: 'home with history',
    async reach(p) {
      await clickButton(p, L.back, '[data-testid="player-top-bar"]');
      await clickButton(p, L.home, '[data-testid="home-screen"] header');
      await until(p, '[data-testid="recent-card"]');
    },
  },
  {
    name: 'recent item menu',
    scope: [MENU],
    reach: (p) => contextMenu(p, '[data-testid="recent-card"]'),
    leave: (p) => escape(p, MENU),
  },
  {
    name: 'confirm dialog',
    scope: [SCRIM],
    async reach(p) {
      await clickButton(p, L.clearHistory, '[data-testid="recently-opened"]');
      await until(p, DIALOG);
    },
    leave: (p) => escape(p, DIALOG),
  },
  {
    name: 'playback error',
    async reach(p) {
      await clickButton(p, L.library, '[data-testid="home-screen"] header');
      await click(p, '[data-testid="library-row"][data-path$="Broken.mp4"]');
      await until(p, '[data-testid="player-error"] [role="alertdialog"]');
    },
  },
];

function figures(name, result) {
  const byImpact = Object.fromEntries(IMPACTS.map((i) => [i, 0]));
  for (const v of result.violations) byImpact[v.impact ?? 'minor'] += v.nodes.length;
  return { screen: name, ...byImpact, passes: result.passes, incomplete: result.incomplete.length };
}

// Both looks, whose colour roles differ enough for one to pass and the other not, and both
// languages, whose tables must name every control; two walks cover the four.
const RUNS = [
  { theme: 'light', language: 'en' },
  { theme: 'dark', language: 'vi' },
];

for (const { theme, language } of RUNS) {
  const run = `${theme}, ${language}`;
  test(`axe-core finds nothing serious on any screen, menu or dialog (${run})`, async () => {
    L = messages(language);
    const home = makeHome();
    for (const name of ['Alpha.mp4', 'Beta.mp4', 'Gamma.mp4'])
      makeVideo(path.join(home, 'Videos', name), { seconds: 20 });
    fs.writeFileSync(path.join(home, 'Videos', 'Broken.mp4'), Buffer.alloc(64 * 1024, 0x5a));
    fs.mkdirSync(dataFolder(home), { recursive: true });
    fs.writeFileSync(
      path.join(dataFolder(home), 'state.json'),
      JSON.stringify({ v: 2, settings: { themeMode: theme, language } }),
    );
    const program = await launch({ home });
    const rows = [];
    const failures = [];
    const record = (name, result) => {
      rows.push(figures(name, result));
      for (const v of result.violations) {
        const nodes = v.nodes.map(
          (n) => `    ${n.target}\n      ${n.summary.replace(/\n/g, '\n      ')}`,
        );
        const text = `${run} ${name}: ${v.id} (${v.impact}) ${v.help}\n${nodes.join('\n')}`;
        if (FAILING.has(v.impact)) failures.push(text);
        console.log(text);
      }
      // What axe could not decide by itself (text over video, say), for a look by eye.
      for (const i of result.incomplete)
        console.log(`${run} ${name}: undecided ${i.id} (${i.why}) on ${i.nodes.join(', ')}`);
    };
    try {
      await program.waitFor(
        `const root = document.documentElement;
         return root.classList.contains('dark') === arguments[0] && root.lang === arguments[1]`,
        20000,
        theme === 'dark',
        language,
      );
      for (const screen of SCREENS) {
        await screen.reach(program);
        record(screen.name, await audit(program, screen.scope));
        for (const label of screen.each ? await screen.each(program) : []) {
          await screen.reachEach(program, label);
          record(`${screen.name} › ${label}`, await audit(program, screen.scope));
        }
        await screen.leave?.(program);
      }
    } catch (e) {
      const shot = path.join(home, 'a11y-audit-failure.png');
      fs.writeFileSync(shot, Buffer.from(await program.driver.takeScreenshot(), 'base64'));
      throw new Error(`${e.message}\n(the window as it was: ${shot})`);
    } finally {
      await program.quit();
      // The figures print even when a step failed on the way, for the screens that were reached.
      console.log(`${run}: violations (elements) by impact, and rules passed, per screen`);
      console.table(rows);
    }
    assert.deepEqual(failures, [], `serious or critical violations:\n${failures.join('\n')}`);
  });
}
