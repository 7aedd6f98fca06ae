import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { launch } from '../lib/program.mjs';
import { makeVideo } from '../lib/media.mjs';

test('the engine plays, seeks and draws a frame from the loopback media server', async () => {
  const program = await launch();
  try {
    const file = makeVideo(path.join(program.home, 'Ten seconds.mp4'), { seconds: 10 });
    await program.waitWindow((w) => w.visible);
    const url = await program.invoke('register_media', { path: file });
    assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/[0-9a-f]{16}$/);
    assert.equal(await program.invoke('register_media', { path: program.home }), null);

    const result = await program.driver.executeAsyncScript(
      `const [url, done] = arguments;
       const v = document.createElement('video');
       v.crossOrigin = 'anonymous';
       v.muted = true;
       v.style.cssText = 'position:fixed;left:0;top:0;width:320px;height:240px;z-index:9999';
       document.body.appendChild(v);
       const fail = (why) => done({ error: why + ' (code ' + (v.error && v.error.code) + ')' });
       v.onerror = () => fail('media error');
       v.src = url;
       v.play().catch(() => {});
       v.addEventListener('playing', () => {
         // The engine may report the seek before the frame at its target can be drawn; a
         // blank frame is tried again for up to 2 s.
         const draw = (at, tries) => {
           const c = document.createElement('canvas');
           c.width = 320; c.height = 240;
           const g = c.getContext('2d');
           g.drawImage(v, 0, 0, 320, 240);
           try {
             const px = g.getImageData(0, 0, 320, 240).data;
             let lit = 0;
             for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
             if (lit <= 1000 && tries > 0) return setTimeout(() => draw(at, tries - 1), 100);
             done({ time: at, duration: v.duration, lit, png: c.toDataURL('image/png').length });
           } catch (e) { done({ error: e.name + ': ' + e.message }); }
         };
         v.addEventListener('seeked', () => draw(v.currentTime, 20), { once: true });
         v.currentTime = 7;
       }, { once: true });
       setTimeout(() => fail('timeout'), 45000);`,
      url,
    );
    assert.equal(result.error, undefined, result.error);
    assert.ok(Math.abs(result.time - 7) < 0.5, `at ${result.time}`);
    assert.ok(Math.abs(result.duration - 10) < 0.5, `duration ${result.duration}`);
    assert.ok(result.lit > 1000, 'the frame drawn is not blank');
  } finally {
    await program.quit();
  }
});
