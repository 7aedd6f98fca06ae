import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { launch } from '../lib/program.mjs';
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
