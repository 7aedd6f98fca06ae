import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch, sleep, windowsNamed } from '../lib/program.mjs';

test('starts hidden, shows once the page has painted, and answers page calls', async () => {
  const started = Date.now();
  const launching = launch();
  // The window exists unmapped before the page has reported that it painted.
  let sawHidden = false;
  while (Date.now() - started < 8000) {
    const all = windowsNamed('Orvena');
    const shown = windowsNamed('Orvena', { visibleOnly: true });
    if (all.length && !shown.length) sawHidden = true;
    if (shown.length) break;
    await sleep(20);
  }
  const program = await launching;
  try {
    assert.ok(sawHidden, 'the window was never seen hidden');
    const info = await program.waitFor(
      `return window.__orvena.invoke('shell:window').then(w => w.visible ? w : null)`.replace(
        'return window',
        'return window',
      ),
    ).catch(() => null);
    const win = await program.invoke('shell:window');
    assert.equal(win.visible, true);
    assert.ok(Date.now() - started < 7500, 'shown by the page, not by the 8 s fallback');
    assert.equal(win.width, 1280);
    assert.equal(win.height, 780);
    void info;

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
