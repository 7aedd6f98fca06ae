// A private Wayland session under sway, headless: a compositor that speaks the idle-inhibit
// protocol (Debian 12's Weston does not), and answers questions about its windows through
// swaymsg.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { sleep } from './program.mjs';

// sway refuses to start as root; root's clients may still use the session of an ordinary user.
const NOBODY = ['--reuid=nobody', '--regid=nogroup', '--clear-groups'];

export async function startSway() {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-sway-'));
  const config = path.join(runtime, 'config');
  fs.writeFileSync(config, 'xwayland disable\noutput HEADLESS-1 resolution 1920x1080\n');
  const root = process.getuid() === 0;
  if (root) execFileSync('chown', ['-R', 'nobody:nogroup', runtime]);
  fs.chmodSync(runtime, 0o700);
  const env = {
    ...process.env,
    DISPLAY: '',
    WAYLAND_DISPLAY: '',
    HOME: runtime,
    XDG_RUNTIME_DIR: runtime,
    WLR_BACKENDS: 'headless',
    WLR_LIBINPUT_NO_DEVICES: '1',
    WLR_RENDERER: 'pixman',
  };
  const [command, args] = root
    ? ['setpriv', [...NOBODY, 'sway', '-c', config]]
    : ['sway', ['-c', config]];
  const sway = spawn(command, args, { env, cwd: runtime, stdio: 'ignore' });
  let exited = false;
  sway.on('exit', () => (exited = true));
  const end = Date.now() + 15000;
  const find = (re) => fs.readdirSync(runtime).find((n) => re.test(n));
  while (!find(/^wayland-\d+$/) || !find(/^sway-ipc\./)) {
    if (exited || Date.now() > end) {
      sway.kill();
      throw new Error('sway did not start');
    }
    await sleep(50);
  }
  const socket = find(/^wayland-\d+$/);
  const ipc = path.join(runtime, find(/^sway-ipc\./));
  return {
    env: {
      GDK_BACKEND: 'wayland',
      WAYLAND_DISPLAY: socket,
      XDG_RUNTIME_DIR: runtime,
      DISPLAY: undefined,
    },
    // The compositor's windows (views), each as swaymsg describes it.
    views() {
      const tree = JSON.parse(
        execFileSync('swaymsg', ['-s', ipc, '-t', 'get_tree', '-r'], { encoding: 'utf8' }),
      );
      const out = [];
      const walk = (n) => {
        if (n.pid) out.push(n);
        for (const c of [...(n.nodes ?? []), ...(n.floating_nodes ?? [])]) walk(c);
      };
      walk(tree);
      return out;
    },
    async stop() {
      if (!exited) {
        sway.kill();
        const limit = Date.now() + 5000;
        while (!exited && Date.now() < limit) await sleep(50);
      }
      fs.rmSync(runtime, { recursive: true, force: true });
    },
  };
}
