// A private Wayland session: Weston with its own runtime folder, so the program meets a real
// compositor without the user's session. Headless (no screen, no input) or, for pointer tests,
// inside a window of the test's X server, whose pointer it takes as its own.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { sleep } from "./program.mjs";

// Resolves once the compositor listens. Its one output is `width` × `height` logical pixels at
// `scale` (so `scale` times that in pixels).
export function startWeston({ width = 1920, height = 1080, scale = 1 } = {}) {
  return runWeston("headless-backend.so", [
    `--width=${width}`,
    `--height=${height}`,
    `--scale=${scale}`,
  ]);
}

async function runWeston(backend, options) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), "orvena-wayland-"));
  fs.chmodSync(runtime, 0o700);
  const socket = "wayland-orvena";
  const log = path.join(runtime, "weston.log");
  const weston = spawn(
    "weston",
    [
      `--backend=${backend}`,
      `--socket=${socket}`,
      ...options,
      // Rendered in memory, so the screenshooter has a picture to take.
      "--use-pixman",
      "--idle-time=0",
      "--no-config",
      // Lets the screenshooter client take the screen.
      "--debug",
      `--log=${log}`,
    ],
    { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: "ignore" },
  );
  let exited = false;
  weston.on("exit", () => (exited = true));
  const end = Date.now() + 15000;
  while (!fs.existsSync(path.join(runtime, socket))) {
    if (exited || Date.now() > end) {
      const text = fs.existsSync(log) ? fs.readFileSync(log, "utf8") : "";
      weston.kill();
      throw new Error(`weston did not start:\n${text.slice(-2000)}`);
    }
    await sleep(50);
  }
  // Only this compositor: the program must not fall back to the test's X server.
  const env = {
    GDK_BACKEND: "wayland",
    WAYLAND_DISPLAY: socket,
    XDG_RUNTIME_DIR: runtime,
    DISPLAY: undefined,
  };
  return {
    env,
    log,
    // The whole output as a PNG file.
    screenshot(file) {
      const dir = fs.mkdtempSync(path.join(runtime, "shot-"));
      execFileSync("weston-screenshooter", [], {
        cwd: dir,
        env: { ...process.env, ...env },
        stdio: "ignore",
        timeout: 15000,
      });
      const [name] = fs.readdirSync(dir).filter((n) => n.endsWith(".png"));
      if (!name) throw new Error("the screenshooter wrote nothing");
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.copyFileSync(path.join(dir, name), file);
    },
    async stop() {
      if (!exited) {
        weston.kill();
        const limit = Date.now() + 5000;
        while (!exited && Date.now() < limit) await sleep(50);
      }
      fs.rmSync(runtime, { recursive: true, force: true });
    },
  };
}

const xdo = (...args) =>
  execFileSync("xdotool", args.map(String), { encoding: "utf8" });

// Weston on its X11 backend in the test's X server (DISPLAY): one output filling the X screen
// in a fullscreen window, and the X pointer, moved with xdotool, as the seat's pointer.
// `pointer` takes compositor coordinates: the output's top-left corner is 0, 0.
export async function startWestonX11() {
  if (!process.env.DISPLAY)
    throw new Error("the X11 backend needs the test's X server");
  // Fullscreen, so that the one place where the compositor stops its pointer, the output's
  // corner, is also a place the X pointer can reach (see below).
  const screen = execFileSync("xdpyinfo", { encoding: "utf8" }).match(
    /dimensions:\s+(\d+)x(\d+)/,
  );
  const [width, height] = [Number(screen[1]), Number(screen[2])];
  const weston = await runWeston("x11-backend.so", [
    "--fullscreen",
    `--width=${width}`,
    `--height=${height}`,
    "--output-count=1",
  ]);
  // The compositor listens before its window is mapped; the pointer is of use only once the
  // window is on the screen, at a place the window manager chose.
  let origin;
  const end = Date.now() + 15000;
  for (;;) {
    let ids = [];
    try {
      // Its title is only in _NET_WM_NAME, which xdotool's name search does not read.
      ids = xdo("search", "--onlyvisible", "--class", "^Weston Compositor$")
        .split("\n")
        .filter(Boolean);
    } catch {
      // not mapped yet
    }
    if (ids.length === 1) {
      // xdotool's own geometry counts the window manager's frame in twice; xwininfo does not.
      const info = execFileSync("xwininfo", ["-id", ids[0]], {
        encoding: "utf8",
      });
      const num = (label) =>
        Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
      if (num("Width") === width && num("Height") === height) {
        origin = {
          x: num("Absolute upper-left X"),
          y: num("Absolute upper-left Y"),
        };
        break;
      }
    }
    if (Date.now() > end) {
      await weston.stop();
      throw new Error(
        `the compositor's X window did not appear (found ${ids.length})`,
      );
    }
    await sleep(50);
  }
  const move = (x, y) =>
    xdo("mousemove", origin.x + Math.round(x), origin.y + Math.round(y));
  // The backend passes X motion on as relative motion and leaves its pointer where it was when
  // the X pointer enters, so the two start apart. Held down, the pointer is pushed into the
  // output's corner, where the compositor stops it, and brought back: from then on they agree.
  move(width / 2, height / 2);
  move(width / 2 + 1, height / 2 + 1);
  xdo("mousedown", 1);
  move(0, 0);
  move(width / 2, height / 2);
  xdo("mouseup", 1);
  const pointer = {
    origin,
    move,
    down: (button = 1) => xdo("mousedown", button),
    up: (button = 1) => xdo("mouseup", button),
    // Presses and releases at a person's pace: a press on the title bar asks the compositor
    // for a move, and a quicker double-click can have its second press taken for that move.
    async click(x, y, { button = 1, count = 1 } = {}) {
      move(x, y);
      for (let i = 0; i < count; i++) {
        await sleep(80);
        xdo("mousedown", button);
        await sleep(80);
        xdo("mouseup", button);
      }
    },
    // Presses at `from`, moves in `steps` to `to` and releases there; the compositor and the
    // client see each step as motion.
    async drag(from, to, { steps = 15, pause = 30 } = {}) {
      move(from.x, from.y);
      await sleep(pause);
      xdo("mousedown", 1);
      for (let i = 1; i <= steps; i++) {
        await sleep(pause);
        move(
          from.x + ((to.x - from.x) * i) / steps,
          from.y + ((to.y - from.y) * i) / steps,
        );
      }
      await sleep(pause);
      xdo("mouseup", 1);
    },
  };
  return { ...weston, width, height, pointer };
}
