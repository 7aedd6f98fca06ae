import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dataFolder, launch, makeHome, sleep, windowsNamed } from '../lib/program.mjs';
import { pixelAt } from '../lib/screen.mjs';

const pink = { seedColor: '#E91E63', themeMode: 'dark' };

test('the first frame is painted in the remembered theme', async () => {
  const home = makeHome();
  // The first run remembers a dark pink theme, the way the settings screen would leave it.
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(path.join(dataFolder(home), 'state.json'), JSON.stringify({ settings: pink }));
  let p = await launch({ home });
  await p.waitWindow((w) => w.visible);
  await p.waitFor(`return JSON.parse(localStorage.getItem('app-theme') || '{}').mode === 'dark'`);
  await p.invoke('shell:close').catch(() => {});
  await sleep(500);
  await p.quit();

  // The second run: sample the window the moment it is mapped.
  const launching = launch({ home });
  let first = null;
  const end = Date.now() + 30000;
  while (!first && Date.now() < end) {
    if (windowsNamed('Orvena', { visibleOnly: true }).length) {
      const t0 = Date.now();
      first = pixelAt(960, 700);
      if (process.env.E2E_TRACE) for (let i = 0; i < 10; i++) console.log(Date.now() - t0, pixelAt(960, 700));
    } else await sleep(10);
  }
  p = await launching;
  try {
    assert.ok(first, 'the window never showed');
    const [r, g, b] = first;
    assert.ok(r + g + b < 160, `first frame is not dark: ${first}`);
    assert.ok(r > g && r >= b - 4, `first frame has no pink tint: ${first}`);
  } finally {
    await p.quit();
  }
});

test('the title bar buttons minimise, maximise, restore and close the window', async () => {
  const p = await launch();
  try {
    await p.waitWindow((w) => w.visible);
    const click = (label) =>
      p.waitFor(`const b = document.querySelector('button[aria-label="${label}"]');
                 if (!b) return false; b.click(); return true;`);
    const until = (check) => p.waitWindow(check);
    await click('Maximize');
    assert.equal((await until((w) => w.maximized)).maximized, true);
    // The button follows the window: named Restore while maximised.
    await click('Restore');
    assert.equal((await until((w) => !w.maximized)).maximized, false);
    await click('Minimize');
    assert.equal((await until((w) => w.minimized)).minimized, true);
    await p.invoke('shell:show');
    await p.invoke('shell:focus');
    await until((w) => !w.minimized);
    await click('Close');
    // Closing ends the program (after the page has saved); only then is no window left. A
    // window query alone can come back empty while a window is being torn down.
    await p.waitExit();
    // The X server takes the window down once it has seen the connection close.
    const end = Date.now() + 5000;
    while (windowsNamed('Orvena').length && Date.now() < end) await sleep(50);
    assert.equal(windowsNamed('Orvena').length, 0, 'the window is still there');
  } finally {
    await p.quit();
  }
});
