// A private Wayland session: Weston on its headless backend, with its own runtime folder, so
// the program meets a real compositor without any screen or the user's session.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { sleep } from './program.mjs';

// Resolves once the compositor listens. Its one output is `width` × `height` logical pixels at
// `scale` (so `scale` times that in pixels).
export async function startWeston({ width = 1920, height = 1080, scale = 1 } = {}) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-wayland-'));
  fs.chmodSync(runtime, 0o700);
  const socket = 'wayland-orvena';
  const log = path.join(runtime, 'weston.log');
  const weston = spawn(
    'weston',
    [
      '--backend=headless-backend.so',
      `--socket=${socket}`,
      `--width=${width}`,
      `--height=${height}`,
      `--scale=${scale}`,
      // Rendered in memory, so the screenshooter has a picture to take.
      '--use-pixman',
      '--idle-time=0',
      '--no-config',
      // Lets the screenshooter client take the screen.
      '--debug',
      `--log=${log}`,
    ],
    { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore' },
  );
  let exited = false;
  weston.on('exit', () => (exited = true));
  const end = Date.now() + 15000;
  while (!fs.existsSync(path.join(runtime, socket))) {
    if (exited || Date.now() > end) {
      const text = fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '';
      weston.kill();
      throw new Error(`weston did not start:\n${text.slice(-2000)}`);
    }
    await sleep(50);
  }
  // Only this compositor: the program must not fall back to the test's X server.
  const env = {
    GDK_BACKEND: 'wayland',
    WAYLAND_DISPLAY: socket,
    XDG_RUNTIME_DIR: runtime,
    DISPLAY: undefined,
  };
  return {
    env,
    // The whole output as a PNG file.
    screenshot(file) {
      const dir = fs.mkdtempSync(path.join(runtime, 'shot-'));
      execFileSync('weston-screenshooter', [], {
        cwd: dir,
        env: { ...process.env, ...env },
        stdio: 'ignore',
        timeout: 15000,
      });
      const [name] = fs.readdirSync(dir).filter((n) => n.endsWith('.png'));
      if (!name) throw new Error('the screenshooter wrote nothing');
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
