import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dataFolder, launch, makeHome, pausedAt, programPids, sleep } from '../lib/program.mjs';
import { imagePixels, windowShot } from '../lib/screen.mjs';
import { makeVideo } from '../lib/media.mjs';

// Screens worth looking at are kept when E2E_SHOTS names a folder.
const keep = (name, png) => process.env.E2E_SHOTS && fs.writeFileSync(path.join(process.env.E2E_SHOTS, name), png);

// A sign at the top centre, a karaoke line in the middle and dialogue at the bottom.
const SCRIPT = `[Script Info]
ScriptType: v4.00+
PlayResX: 640
PlayResY: 360

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,28,&H00FFFFFF,&H000000FF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,2,1,2,20,20,20,1
Style: Sign,Arial,40,&H0000FFFF,&H000000FF,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,3,0,8,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:00:20.00,Sign,,0,0,0,,{\\pos(320,16)}SIGN AT THE TOP
Dialogue: 0,0:00:00.00,0:00:20.00,Default,,0,0,0,,{\\an5\\k100}Ka{\\k100}ra{\\k100}o{\\k100}ke
Dialogue: 0,0:00:00.00,0:00:20.00,Default,,0,0,0,,Dialogue at the bottom
`;

// Bright pixels of the screenshot in the given band of the picture (fractions of its height).
function brightIn(png, rect, from, to) {
  const r = rect.ratio;
  const crop = {
    x: Math.round(rect.left * r),
    y: Math.round((rect.top + rect.height * from) * r),
    w: Math.round(rect.width * r),
    h: Math.round(rect.height * (to - from) * r),
  };
  const { rgb } = imagePixels(png, crop);
  let n = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) if (rgb[i] > 180 && rgb[i + 1] > 180) n++;
  return n;
}

const step = (what) => process.env.E2E_VERBOSE && console.error(`step: ${what}`);

// The program's window as the X server shows it. The engine's own snapshot waits for a newly
// painted frame, which a paused page may never give.
async function shoot(p) {
  return windowShot(programPids(p.home)[0]);
}

test('an ASS sign is drawn where its script puts it; "Override ASS styles" brings plain lines back', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  const video = makeVideo(path.join(film, 'Signs.mp4'), {
    seconds: 20,
    size: '640x360',
    dark: true,
  });
  fs.writeFileSync(path.join(film, 'Signs.ass'), SCRIPT);

  let p = await launch({ home, args: [video] });
  try {
    const rect = await pausedAt(p, 5);
    step('paused');
    await p.waitFor(
      `return document.querySelector('[data-testid="subtitle-styled"]')?.dataset.ready === 'true'`,
      20000,
    );
    step('ready');
    // The plain overlay stays out of the way of the styled drawing.
    assert.equal(await p.run(`return document.querySelector('[data-testid="subtitle-overlay"]')`), null);
    // The worker's first frame comes a moment after it started.
    let top = 0;
    let png;
    for (let i = 0; i < 50 && top < 50; i++) {
      png = await shoot(p);
      top = brightIn(png, rect, 0.05, 0.2);
      if (top < 50) await new Promise((r) => setTimeout(r, 200));
    }
    step(`top ${top}`);
    keep('ass-styled.png', png);
    assert.ok(top >= 50, `bright pixels near the top of the picture, under the top bar: ${top}`);
    assert.ok(brightIn(png, rect, 0.4, 0.6) > 20, 'the karaoke line in the middle');
    assert.ok(brightIn(png, rect, 0.8, 1) > 20, 'the dialogue at the bottom');
  } finally {
    await p.quit();
  }

  // A program whose stored settings ask for plain lines: the script's styles give way to them.
  const home2 = makeHome();
  fs.mkdirSync(dataFolder(home2), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home2), 'state.json'),
    JSON.stringify({ settings: { sub: { assOverride: true } } }),
  );
  step('second launch');
  p = await launch({ home: home2, args: [video] });
  try {
    const rect = await pausedAt(p, 5);
    await p.waitFor(
      `return document.querySelector('[data-testid="subtitle-overlay"]')?.textContent.includes('Dialogue at the bottom')`,
      20000,
    );
    assert.equal(await p.run(`return document.querySelector('[data-testid="subtitle-styled"]')`), null);
    const png = await shoot(p);
    keep('ass-override.png', png);
    assert.equal(brightIn(png, rect, 0.05, 0.2), 0, 'nothing at the top of the picture');
    assert.ok(brightIn(png, rect, 0.6, 1) > 50, 'plain lines at the bottom');
  } finally {
    await p.quit();
  }
});

// A yellow sign placed at the top and a green line on the bottom edge, 10 units up: colours
// the bars' white and blue controls do not have.
const LIFT_SCRIPT = `[Script Info]
ScriptType: v4.00+
PlayResX: 640
PlayResY: 360

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,26,&H0000FF00,&H000000FF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,2,0,2,20,20,10,1
Style: Sign,Arial,30,&H0000FFFF,&H000000FF,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,8,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:01:00.00,Sign,,0,0,0,,{\\pos(320,20)}SIGN
Dialogue: 0,0:00:00.00,0:01:00.00,Default,,0,0,0,,Dialogue on the bottom edge
`;

// The first screenshot row (page pixels) of the yellow sign and the last of the green line.
function brightRows(png, rect) {
  const r = rect.ratio;
  const [x, y, w, h] = [rect.left, rect.top, rect.width, rect.height].map((v) => Math.round(v * r));
  const { rgb: raw } = imagePixels(png, { x, y, w, h });
  const yellow = [];
  const green = [];
  for (let row = 0; row < h; row++) {
    let ny = 0;
    let ng = 0;
    for (let i = row * w * 3; i < (row + 1) * w * 3; i += 3) {
      const [red, gr, bl] = [raw[i], raw[i + 1], raw[i + 2]];
      if (red > 180 && gr > 180 && bl < 80) ny++;
      if (gr > 160 && red < 100 && bl < 100) ng++;
    }
    if (ny >= 2) yellow.push(row);
    if (ng >= 2) green.push(row);
  }
  const page = (row) => (row === undefined ? null : rect.top + row / r);
  return { signTop: page(yellow[0]), lineBottom: page(green.at(-1)) };
}

const controlsTop = `const bar = document.querySelector('[data-testid="player-bottom-bar"]');
  return bar.getBoundingClientRect().top + parseFloat(getComputedStyle(bar).paddingTop);`;
// The lift the styled view applies, "bottom top" in script units.
const liftNow = `(document.querySelector('[data-testid="subtitle-styled"]')?.dataset.lift ?? '')`;

test('styled lines step above the shown bars and back down when they fade; a \\pos sign stays', async () => {
  const home = makeHome();
  const film = path.join(home, 'Film');
  fs.mkdirSync(film, { recursive: true });
  fs.mkdirSync(dataFolder(home), { recursive: true });
  fs.writeFileSync(
    path.join(dataFolder(home), 'state.json'),
    JSON.stringify({ settings: { hideDelay: 1000 } }),
  );
  const video = makeVideo(path.join(film, 'Lift.mp4'), {
    seconds: 30,
    size: '640x360',
    dark: true,
  });
  fs.writeFileSync(path.join(film, 'Lift.ass'), LIFT_SCRIPT);

  const p = await launch({ home, args: [video] });
  try {
    const rect = await pausedAt(p, 3);
    await p.waitFor(
      `return document.querySelector('[data-testid="subtitle-styled"]')?.dataset.ready === 'true'`,
      20000,
    );
    // Paused, the bars are shown: the edge line rises by what the bottom bar covers.
    await p.waitFor(`return /^[1-9]\\d* /.test(${liftNow})`, 10000);
    const barTop = await p.run(controlsTop);
    let shown;
    for (let i = 0; i < 30; i++) {
      await sleep(200);
      shown = brightRows(await shoot(p), rect);
      if (shown.lineBottom !== null && shown.lineBottom < barTop) break;
    }
    const shotShown = await shoot(p);
    keep('ass-lift-bars-shown.png', shotShown);
    step(
      `shown ${JSON.stringify(shown)}, controls at ${barTop}, lift ${await p.run(`return ${liftNow}`)}`,
    );
    assert.ok(
      shown.lineBottom !== null && shown.lineBottom < barTop,
      `line ends at ${shown.lineBottom}, controls start at ${barTop}`,
    );
    assert.ok(shown.signTop !== null, 'the sign is drawn');

    // Playing without the pointer moving, the bars fade and the line comes back down.
    await p.run(`document.querySelector('video').play()`);
    await p.waitFor(`return ${liftNow} === '0 0'`, 15000);
    let hidden;
    for (let i = 0; i < 30; i++) {
      await sleep(200);
      hidden = brightRows(await shoot(p), rect);
      if (hidden.lineBottom !== null && hidden.lineBottom > barTop) break;
    }
    keep('ass-lift-bars-hidden.png', await shoot(p));
    step(`hidden ${JSON.stringify(hidden)}`);
    assert.ok(
      hidden.lineBottom > barTop,
      `back down, the line ends at ${hidden.lineBottom}, below ${barTop}`,
    );
    // 10 of 360 units above the picture's bottom, give or take its outline.
    const rest = rect.top + rect.height * (1 - 10 / 360);
    assert.ok(
      Math.abs(hidden.lineBottom - rest) < 8,
      `line ends at ${hidden.lineBottom}, its place is ${rest}`,
    );
    assert.ok(
      Math.abs(hidden.signTop - shown.signTop) <= 1,
      `the sign stays: ${shown.signTop} then ${hidden.signTop}`,
    );
  } finally {
    await p.quit();
  }
});
