import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { launch, sleep } from '../lib/program.mjs';
import { makeTrackedVideo } from '../lib/media.mjs';

test('the program answers media facts and embedded subtitles from its own helper', async () => {
  const program = await launch();
  try {
    const file = makeTrackedVideo(path.join(program.home, 'Two tracks.mkv'), {
      seconds: 4,
      audio: [{ language: 'eng', title: 'Stereo' }, { language: 'vie' }],
      subs: [
        { language: 'eng', cues: [[0.5, 1.5, 'First track']] },
        { language: 'vie', title: 'Phụ đề', cues: [[1, 2.25, 'Second track']] },
      ],
    });
    const notVideo = path.join(program.home, 'notes.mp4');
    fs.writeFileSync(notVideo, 'not a video\n');
    await program.waitWindow((w) => w.visible);

    const facts = await program.invoke('media_facts', { path: file });
    assert.equal(facts.container, 'matroska,webm');
    assert.equal(facts.rotation, 0);
    assert.deepEqual(
      facts.streams.map((s) => [s.index, s.kind, s.codec, s.language, s.title]),
      [
        [0, 'video', 'h264', null, null],
        [1, 'audio', 'aac', 'eng', 'Stereo'],
        [2, 'audio', 'aac', 'vie', null],
        [3, 'subtitle', 'subrip', 'eng', null],
        [4, 'subtitle', 'subrip', 'vie', 'Phụ đề'],
      ],
    );
    assert.equal(facts.streams[0].width, 320);

    const sub = await program.invoke('read_embedded_subtitle', { path: file, index: 4 });
    assert.equal(sub.format, 'ass');
    // The muxer moves every stream by the AAC encoder's delay (about 0.02 s); the cue keeps the
    // file's own time.
    assert.match(sub.text, /^Dialogue: 0,0:00:01\.0\d,0:00:02\.2\d,[^\n]*Second track$/m);
    assert.doesNotMatch(sub.text, /First track/);

    const refused = await program.call('media_facts', { path: notVideo });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /not a media file/);
    const video = await program.call('read_embedded_subtitle', { path: file, index: 0 });
    assert.match(video.error, /not a subtitle stream/);
    // The program goes on answering.
    assert.equal(await program.invoke('is_dir', { path: program.home }), true);
  } finally {
    await program.quit();
  }
});

// A desktop without a DTS decoder (both of this machine's are ranked out of the engine's
// choice): the picture plays on, silent, and a toast says why.
test('a film whose sound cannot be decoded plays silently and says why, once', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-silent-'));
  const file = path.join(dir, 'Film rip.mkv');
  execFileSync(
    'ffmpeg',
    [
      '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25',
      '-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000',
      '-t', '6', '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p',
      '-c:a', 'dca', '-strict', '-2', '-ac', '2', file,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  const program = await launch({
    args: [file],
    env: { GST_PLUGIN_FEATURE_RANK: 'avdec_dca:0,dtsdec:0' },
  });
  try {
    const toasts = new Set();
    const end = Date.now() + 30000;
    let t = 0;
    while (Date.now() < end && t < 3) {
      const r = await program.run(`const v = document.querySelector('video[data-testid="player-video"]');
        const toast = document.querySelector('[role="status"]');
        return { t: v ? v.currentTime : 0, toast: toast ? toast.textContent : '' }`);
      t = r.t;
      if (r.toast) toasts.add(r.toast);
      await sleep(100);
    }
    assert.ok(t >= 3, `the picture stopped at ${t}`);
    assert.deepEqual(
      [...toasts].filter((x) => /sound/.test(x)),
      ['This video’s sound (DTS) can’t be played here, so it plays without sound'],
    );
  } finally {
    await program.quit();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
