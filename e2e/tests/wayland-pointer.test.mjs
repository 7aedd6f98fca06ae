// The window under a Wayland compositor's own pointer: Weston on its X11 backend, driven by the
// test's X pointer, so title bar, window buttons, edges and menus get real presses and motion.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { makeVideo } from "../lib/media.mjs";
import {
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
