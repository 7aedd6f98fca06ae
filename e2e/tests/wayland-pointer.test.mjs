// The window under a Wayland compositor's own pointer: Weston on its X11 backend, driven by the
// test's X pointer, so title bar, window buttons, edges and menus get real presses and motion.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { makeVideo } from "../lib/media.mjs";
import {
  BINARY,
  launch,
  makeHome,
  menuEntry,
  openInRunning,
  sleep,
} from "../lib/program.mjs";
import { startWestonX11 } from "../lib/weston.mjs";

// Set WAYLAND_SHOTS to a folder to keep the compositor's screenshots for a look.
const SHOTS = process.env.WAYLAND_SHOTS;
const shot = (weston, name) =>
  SHOTS && weston.screenshot(path.join(SHOTS, `${name}.png`));

// A Wayland client cannot learn where its window is, so the page tells: it keeps the pointer
// motion it sees (GTK merges motion that comes quickly, so one move at a time), and the
// pointer's step from a point beside `p` onto `p` shows which event was `p`, and so where the
// page's top-left corner is in the compositor.
async function pageOrigin(program, pointer, p = { x: 960, y: 540 }) {
  // A busy compositor now and then merges the one step that tells; the next try starts over.
  for (let attempt = 1; ; attempt++) {
    try {
      return await pageOriginOnce(program, pointer, p);
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

async function pageOriginOnce(program, pointer, p) {
  await program.run(`window.__moves = [];
    if (!window.__movesOn) {
      window.__movesOn = true;
      addEventListener('pointermove', (e) => window.__moves.push([e.clientX, e.clientY]), true);
    }`);
  const count = () => program.run("return window.__moves.length");
  // Beside `p`, but never where the pointer already is, which would send nothing.
  for (let k = 9; (await count()) === 0; k++) {
    if (k > 40) throw new Error("the page sees no pointer motion");
    pointer.move(p.x + k, p.y + k);
    const until = Date.now() + 1000;
    while (Date.now() < until && (await count()) === 0) await sleep(50);
  }
  const seen = (await count()) - 1;
  pointer.move(p.x, p.y);
  const at = await program.waitFor(
    `const m = window.__moves, [bx, by] = m[arguments[0]], [x, y] = m[m.length - 1];
     return m.length > arguments[0] + 1 && x < bx && x - bx === y - by ? { x, y } : null;`,
    10000,
    seen,
  );
  return { x: p.x - at.x, y: p.y - at.y };
}

// The middle of the first element matching `css`, in compositor coordinates.
async function pointOf(program, origin, css) {
  const r = await program.waitFor(
    `const e = document.querySelector(arguments[0]);
     if (!e) return null;
     const r = e.getBoundingClientRect();
     return r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;`,
    10000,
    css,
  );
  return { x: origin.x + r.x, y: origin.y + r.y };
}

async function sizes(program) {
  const w = await program.invoke("shell:window");
  const page = await program.run(
    "return { width: innerWidth, height: innerHeight }",
  );
  return { ...w, page };
}

async function waitSizes(program, check, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await sizes(program);
    if (check(last)) return last;
    await sleep(100);
  }
  throw new Error(`the window never settled: ${JSON.stringify(last)}`);
}

const EMPTY_TITLE_BAR = '[data-testid="title-bar"] > [data-drag-region]';

// Opt-in (WAYLAND_POINTER=1): it finds the page in the compositor by the pointer's motion events,
// which the compositor merges unpredictably while the machine is busy with other programs, so
// it runs alone, not among the other program tests.
const OPT_IN = process.env.WAYLAND_POINTER
  ? false
  : "set WAYLAND_POINTER=1 to run it alone";

test(
  "under a Wayland pointer the title bar, window buttons and edges handle the window",
  { skip: OPT_IN },
  async () => {
    const weston = await startWestonX11();
    const { pointer } = weston;
    const home = makeHome();
    const program = await launch({ home, env: weston.env });
    try {
      let s = await waitSizes(
        program,
        (x) => x.visible && x.page.width === 1280,
      );
      let origin = await pageOrigin(program, pointer);
      shot(weston, "pointer-start");

      // A double-click on the bar's empty part maximises the window, another gives its size back.
      let bar = await pointOf(program, origin, EMPTY_TITLE_BAR);
      await pointer.click(bar.x, bar.y, { count: 2 });
      s = await waitSizes(
        program,
        (x) => x.maximized && x.page.width === x.width && x.width > 1280,
      );
      origin = await pageOrigin(program, pointer);
      bar = await pointOf(program, origin, EMPTY_TITLE_BAR);
      await pointer.click(bar.x, bar.y, { count: 2 });
      s = await waitSizes(
        program,
        (x) => !x.maximized && x.page.width === 1280,
      );

      // The page's maximise button, then the same button now named Restore.
      origin = await pageOrigin(program, pointer);
      let button = await pointOf(
        program,
        origin,
        'button[aria-label="Maximize"]',
      );
      await pointer.click(button.x, button.y);
      s = await waitSizes(
        program,
        (x) => x.maximized && x.page.width === x.width && x.width > 1280,
      );
      origin = await pageOrigin(program, pointer);
      button = await pointOf(program, origin, 'button[aria-label="Restore"]');
      await pointer.click(button.x, button.y);
      s = await waitSizes(
        program,
        (x) => !x.maximized && x.page.width === 1280,
      );
      const before = s;

      // The bottom-right corner, just outside the page where the window's edge handle is, drags
      // the window larger.
      origin = await pageOrigin(program, pointer);
      const corner = {
        x: origin.x + before.page.width + 2,
        y: origin.y + before.page.height + 2,
      };
      shot(weston, "pointer-before-resize");
      await pointer.drag(corner, { x: corner.x + 160, y: corner.y + 60 });
      s = await waitSizes(
        program,
        (x) => x.page.width > before.page.width + 100,
      );
      assert.ok(s.page.height > before.page.height + 30, JSON.stringify(s));
      assert.deepEqual([s.width, s.height], [s.page.width, s.page.height]);
      shot(weston, "pointer-after-resize");

      // A drag on the bar moves the window by as much as the pointer went.
      origin = await pageOrigin(program, pointer);
      bar = await pointOf(program, origin, EMPTY_TITLE_BAR);
      const by = { x: -120, y: 50 };
      shot(weston, "pointer-before-move");
      await pointer.drag(bar, { x: bar.x + by.x, y: bar.y + by.y });
      const moved = await pageOrigin(program, pointer);
      assert.deepEqual([moved.x - origin.x, moved.y - origin.y], [by.x, by.y]);
      shot(weston, "pointer-after-move");

      // The close button ends the program.
      button = await pointOf(program, moved, 'button[aria-label="Close"]');
      await pointer.click(button.x, button.y);
      await program.waitExit();
    } finally {
      await program.quit();
      await weston.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  },
);

// The headless compositor has no seat, and so no clipboard: the copy is read back here.
test(
  "under a Wayland seat the copied frame is a PNG at the video's own size on the clipboard",
  { skip: OPT_IN },
  async () => {
    const weston = await startWestonX11();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "orvena-wl-clip-"));
    const video = makeVideo(path.join(dir, "clip.mp4"), {
      seconds: 20,
      size: "640x360",
    });
    const home = makeHome();
    const program = await launch({ home, args: [video], env: weston.env });
    try {
      await program.waitFor(
        `const v = document.querySelector('[data-testid="player-video"]');
         return v && v.readyState >= 2 && v.currentTime > 0.5`,
        30000,
      );
      const surface = await program.driver.findElement(
        By.css('[data-testid="video-surface"]'),
      );
      await program.driver.actions().contextClick(surface).perform();
      await (await menuEntry(program, '[role="menu"]', "Copy frame")).click();
      await program.waitFor(
        `return document.body.innerText.includes('Frame copied')`,
        10000,
      );
      shot(weston, "pointer-frame-copied");
      const env = { ...process.env, ...weston.env, DISPLAY: "" };
      const paste = (...args) =>
        execFileSync("wl-paste", args, { env, timeout: 10000 });
      const types = paste("--list-types").toString().split("\n");
      assert.ok(types.includes("image/png"), types.join(", "));
      const file = path.join(dir, "pasted.png");
      fs.writeFileSync(file, paste("-t", "image/png"));
      const size = execFileSync("identify", ["-format", "%m %wx%h", file], {
        encoding: "utf8",
      });
      assert.equal(size, "PNG 640x360");
    } finally {
      await program.quit();
      await weston.stop();
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(home, { recursive: true, force: true });
    }
  },
);

// Drag sources paint themselves colours that nothing else on the screen has, so a picture of
// the compositor's output shows where the compositor put them.
function findColour(weston, dir, colour) {
  const file = path.join(dir, "find.png");
  weston.screenshot(file);
  // Everything but the colour turns black; the box around what is left is the window.
  const box = execFileSync(
    "convert",
    [file, "-alpha", "off", "-fill", "black", "+opaque", `#${colour}`].concat([
      "-format",
      "%@",
      "info:",
    ]),
    // It warns on stderr when the colour is nowhere.
    { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
  ).match(/^(\d+)x(\d+)\+(\d+)\+(\d+)$/);
  if (!box) return null;
  const [width, height, x, y] = box.slice(1).map(Number);
  // The pointer's sprite may sit on part of it, but never on most of it.
  return width >= 100 && height >= 100 ? { x, y, width, height } : null;
}

const VIDEO = `document.querySelector('[data-testid="player-video"]')`;

// Drags `file` from a drag source of its own `colour` (started with `flags`) onto the page,
// whose top-left corner is at `origin`, and resolves once `name` heads the player. Shot names
// start with `label`.
async function dropFromSource(
  { weston, program, dir, origin, page },
  { file, name, colour, flags = [], label },
) {
  const { pointer } = weston;
  const source = spawn(
    path.join(path.dirname(BINARY), "orvena_drag_source"),
    [...flags, `--paint=${colour}`, file],
    { env: { ...process.env, ...weston.env }, stdio: "ignore" },
  );
  try {
    let from;
    const end = Date.now() + 15000;
    while (!(from = findColour(weston, dir, colour))) {
      if (Date.now() > end) throw new Error("the drag source never showed");
      await sleep(200);
    }
    const grab = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
    // A point of the page that the source's window does not cover: the middle, or else the
    // middle of the larger part of the page beside the source.
    const covers = (p) =>
      p.x > from.x - 20 &&
      p.x < from.x + from.width + 20 &&
      p.y > from.y - 20 &&
      p.y < from.y + from.height + 20;
    const to = { x: origin.x + page.width / 2, y: origin.y + page.height / 2 };
    if (covers(to)) {
      const left = from.x - origin.x;
      const right = origin.x + page.width - (from.x + from.width);
      to.x =
        left > right ? origin.x + left / 2 : from.x + from.width + right / 2;
    }
    const overlay = () =>
      program.run(
        "return !!document.querySelector('[data-testid=\"drop-overlay\"]')",
      );
    const opened = () =>
      program.run(
        `return document.querySelector('[data-testid="player-top-bar"] h1')?.textContent === arguments[0]`,
        name,
      );
    // Weston hands the drag to the window under the pointer only as the pointer moves, and the
    // window must answer that motion before it may take the drop: a press, steps with pauses,
    // a few small moves over the window, then the release. A busy machine may lose a drag.
    let hovered = false;
    for (let attempt = 0; attempt < 3 && !(await opened()); attempt++) {
      pointer.move(grab.x, grab.y);
      await sleep(150);
      pointer.down();
      await sleep(150);
      for (let i = 1; i <= 20; i++) {
        pointer.move(
          grab.x + ((to.x - grab.x) * i) / 20,
          grab.y + ((to.y - grab.y) * i) / 20,
        );
        await sleep(40);
      }
      for (let i = 1; i <= 5; i++) {
        pointer.move(to.x + i, to.y + i);
        await sleep(80);
      }
      hovered ||= await overlay();
      if (hovered) shot(weston, `${label}-drag-over`);
      pointer.up();
      const until = Date.now() + 3000;
      while (Date.now() < until && !(await opened())) await sleep(100);
    }
    const where = JSON.stringify({ origin, page, from, to });
    assert.ok(hovered, `the page never showed a drag over it: ${where}`);
    assert.ok(await opened(), `the drop never opened ${name}: ${where}`);
    await program.waitFor(
      `const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 0.5`,
      30000,
    );
    const src = await program.run(`return ${VIDEO}.getAttribute('src')`);
    assert.match(src, /^http:\/\/127\.0\.0\.1:\d+\//);
    assert.equal(await overlay(), false);
    shot(weston, `${label}-dropped`);
  } finally {
    source.kill();
  }
}

test(
  "under a Wayland seat videos dragged from other clients onto the window open and play",
  { skip: OPT_IN },
  async () => {
    const weston = await startWestonX11();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "orvena-wl-drop-"));
    const first = makeVideo(path.join(dir, "dropped clip.mp4"), {
      seconds: 20,
    });
    const second = makeVideo(path.join(dir, "Ép linked.mp4"), {
      seconds: 20,
      size: "640x360",
    });
    const home = makeHome();
    const program = await launch({ home, env: weston.env });
    try {
      await waitSizes(program, (x) => x.visible && x.page.width === 1280);
      // Found before a source is on the screen, where it could hide the page's middle.
      const origin = await pageOrigin(program, weston.pointer);
      const page = await program.run(
        "return { width: innerWidth, height: innerHeight }",
      );
      const session = { weston, program, dir, origin, page };
      // Onto the home screen, from a source that offers a copy, as file managers do.
      await dropFromSource(session, {
        file: first,
        name: "dropped clip.mp4",
        colour: "12ab34",
        label: "pointer-copy",
      });
      // Onto the playing video, which it replaces, from a source that offers only a link to
      // the file, as some do, where the window answers a copy.
      await dropFromSource(session, {
        file: second,
        name: "Ép linked.mp4",
        colour: "a01cd2",
        flags: ["--link"],
        label: "pointer-link",
      });
    } finally {
      await program.quit();
      await weston.stop();
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(home, { recursive: true, force: true });
    }
  },
);
