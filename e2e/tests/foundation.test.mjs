import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch, sleep, windowsNamed } from '../lib/program.mjs';

test('starts hidden, shows once the page has painted, and answers page calls', async () => {
  const started = Date.now();
  const launching = launch();
  // The window exists unmapped before the page has reported that it painted.
  let hiddenAt = 0;
  let shownAt = 0;
  while (Date.now() - started < 30000) {
    const all = windowsNamed('Orvena');
    const shown = windowsNamed('Orvena', { visibleOnly: true });
    if (all.length && !shown.length && !hiddenAt) hiddenAt = Date.now();
    if (shown.length) {
      shownAt = Date.now();
      break;
    }
    await sleep(20);
  }
  const program = await launching;
  try {
    assert.ok(hiddenAt, 'the window was never seen hidden');
    assert.ok(shownAt, 'the window was never shown');
    // The fallback would show it 8 s after setup; the page's app_ready comes well before.
    assert.ok(shownAt - hiddenAt < 7000, `shown ${shownAt - hiddenAt} ms after creation`);
    const win = await program.invoke('shell:window');
    assert.equal(win.visible, true);
    assert.equal(win.width, 1280);
    assert.equal(win.height, 780);
    // The page had rendered its first frame: the root holds content.
    assert.ok(await program.run(`return document.getElementById('root').childElementCount > 0`));

    assert.equal(await program.invoke('is_dir', { path: '/' }), true);
    assert.equal(await program.invoke('is_dir', { path: '/no/such/dir' }), false);
    const unknown = await program.call('App_ready');
    assert.equal(unknown.ok, false);
    const malformed = await program.call('set_window_tracking', { enabled: 'true' });
    assert.equal(malformed.ok, false);
    assert.match(malformed.error, /set_window_tracking.*enabled/);
    assert.equal(await program.invoke('shell:app_version'), '1.1.0');
  } finally {
    await program.quit();
  }
});
