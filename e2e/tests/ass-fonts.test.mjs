import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { launch, makeHome, pausedAt, programPids } from '../lib/program.mjs';
import { imagePixels, windowShot } from '../lib/screen.mjs';
import { makeVideo } from '../lib/media.mjs';

// Screens worth looking at are kept when E2E_SHOTS names a folder.
const keep = (name, png) => process.env.E2E_SHOTS && fs.writeFileSync(path.join(process.env.E2E_SHOTS, name), png);

// A monospaced face under a family this machine does not have: the same file with its name
// table's family rewritten in place (same length, so every offset stays; FreeType does not
// check the table sums). Only the video's attachment can bring it.
const FAMILY = 'Orvena Test Mono';
function renamedFont(file) {
  let bytes = fs.readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf');
  for (const [from, to] of [
    [Buffer.from('DejaVu Sans Mono', 'latin1'), Buffer.from(FAMILY, 'latin1')],
    [Buffer.from('DejaVu Sans Mono', 'utf16le').swap16(), Buffer.from(FAMILY, 'utf16le').swap16()],
  ]) {
    for (let at = bytes.indexOf(from); at >= 0; at = bytes.indexOf(from, at + to.length)) to.copy(bytes, at);
  }
  fs.writeFileSync(file, bytes);
  const family = execFileSync('fc-scan', ['--format', '%{family}', file], { encoding: 'utf8' });
  assert.equal(family, FAMILY, 'the renamed font names its new family');
  assert.equal(execFileSync('fc-match', ['--format', '%{family}', FAMILY], { encoding: 'utf8' }) === FAMILY, false);
}

// The same narrow letters twice: at the top in the attached family, below in a proportional
// family the system has. Monospaced "i"s are far wider than proportional ones.
const LINE = 'iiiiiiiiiiiiiiii';
const SCRIPT = `[Script Info]
ScriptType: v4.00+
PlayResX: 640
PlayResY: 360

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Attached,${FAMILY},40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,8,10,10,10,1
Style: System,DejaVu Serif,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:00:20.00,Attached,,0,0,0,,{\\pos(320,60)}${LINE}
Dialogue: 0,0:00:00.00,0:00:20.00,System,,0,0,0,,{\\pos(320,230)}${LINE}
`;

// Width in screen pixels of the bright ink in a band of the picture (fractions of its height).
function inkWidth({ width, rgb: raw }, rect, from, to) {
  const r = rect.ratio;
  const x0 = Math.max(0, Math.round(rect.left * r));
  const x1 = Math.min(width, Math.round((rect.left + rect.width) * r));
  const y0 = Math.round((rect.top + rect.height * from) * r);
  const y1 = Math.round((rect.top + rect.height * to) * r);
  let min = Infinity;
  let max = -Infinity;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * width + x) * 3;
      if (raw[i] > 200 && raw[i + 1] > 200 && raw[i + 2] > 200) {
        min = Math.min(min, x);
        max = Math.max(max, x);
      }
    }
  }
  return max >= min ? max - min + 1 : 0;
}

async function shoot(p) {
  return windowShot(programPids(p.home)[0]);
}

// The ink widths of the two lines as the program draws the script next to `video`.
async function lineWidths(home, video, shot) {
  const p = await launch({ home, args: [video] });
  try {
    const rect = await pausedAt(p, 5);
    await p.waitFor(
      `return document.querySelector('[data-testid="subtitle-styled"]')?.dataset.ready === 'true'`,
      20000,
    );
    // The worker draws a moment after it started.
    let top = 0;
    let middle = 0;
    let png;
    for (let i = 0; i < 50 && !(top && middle); i++) {
      png = await shoot(p);
      const px = imagePixels(png);
      top = inkWidth(px, rect, 0.05, 0.3);
      middle = inkWidth(px, rect, 0.45, 0.7);
      if (!(top && middle)) await new Promise((r) => setTimeout(r, 200));
    }
    keep(shot, png);
    assert.ok(top > 0 && middle > 0, `both lines drawn: ${top} and ${middle} px`);
    // An address the host did not hand out is refused on the page's scheme.
    const refused = await p.run(
      `return fetch('fonts/${'0'.repeat(32)}').then((r) => r.status, () => 'failed')`,
    );
    assert.notEqual(refused, 200);
    return { top, middle };
  } finally {
    await p.quit();
  }
}

test("a script's family that only the Matroska file's attachment has is drawn in that font", async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const bare = makeVideo(path.join(film, 'Bare.mkv'), { seconds: 20, size: '640x360', dark: true });
  const font = path.join(home, 'OrvenaTestMono.ttf');
  renamedFont(font);
  const video = path.join(film, 'Fonts.mkv');
  // ffmpeg's attachment stream, tagged as muxers tag fonts.
  execFileSync('ffmpeg', [
    '-loglevel', 'error', '-y', '-i', bare, '-attach', font,
    '-metadata:s:t', 'mimetype=application/x-truetype-font', '-c', 'copy', video,
  ]);
  fs.writeFileSync(path.join(film, 'Fonts.ass'), SCRIPT);
  fs.writeFileSync(path.join(film, 'Bare.ass'), SCRIPT);

  // Sixteen monospaced "i"s at 40 script pixels are about 390 script pixels wide; in DejaVu
  // Serif about 200, in the fallback face about 130.
  const attached = await lineWidths(home, video, 'ass-attached-font.png');
  assert.ok(attached.top > 1.5 * attached.middle, `attached face ${attached.top} px, DejaVu Serif ${attached.middle} px`);
  // The same script over the same pictures without the attachment: the family is nowhere, and
  // the renderer falls back to a proportional face.
  const without = await lineWidths(home, bare, 'ass-without-attachment.png');
  assert.ok(attached.top > 1.5 * without.top, `with the attachment ${attached.top} px, without ${without.top} px`);
  assert.ok(Math.abs(without.middle - attached.middle) <= 4, 'the system family drawn alike in both');

  // As fan releases carry it: the script as the file's own track, tagged English, and the font
  // attached to the same file.
  const script = path.join(home, 'en.ass');
  fs.writeFileSync(script, SCRIPT);
  // In a folder of its own, so that no sidecar script stands beside it.
  const own = path.join(home, 'Release');
  fs.mkdirSync(own);
  const release = path.join(own, 'Release.mkv');
  execFileSync('ffmpeg', [
    '-loglevel', 'error', '-y', '-i', bare, '-i', script, '-map', '0', '-map', '1', '-c', 'copy',
    '-metadata:s:s:0', 'language=eng', '-metadata:s:s:0', 'title=Full subtitles',
    '-attach', font, '-metadata:s:t', 'mimetype=application/x-truetype-font', release,
  ]);
  const streams = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name',
    '-of', 'csv=p=0', release], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(streams, ['h264', 'aac', 'ass', 'ttf'], 'video, sound, the script and its font');
  const embedded = await lineWidths(home, release, 'ass-embedded-attached-font.png');
  assert.ok(embedded.top > 1.5 * embedded.middle, `embedded track: attached face ${embedded.top} px, DejaVu Serif ${embedded.middle} px`);
});
