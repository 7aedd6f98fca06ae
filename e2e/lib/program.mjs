// Starts the real program under WebKitWebDriver with a private HOME and drives its page.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '../..');
export const BINARY = process.env.ORVENA_BINARY ?? path.join(ROOT, 'build/orvena');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on('error', reject);
  });
}

async function waitForPort(port, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const ok = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => {
        s.end();
        resolve(true);
      });
      s.on('error', () => resolve(false));
    });
    if (ok) return;
    await sleep(50);
  }
  throw new Error(`nothing listens on ${port}`);
}

// A fresh user: its own HOME and XDG folders, Pictures and Videos included.
export function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'orvena-e2e-'));
  for (const d of ['.local/share', '.cache', '.config', 'Pictures', 'Videos']) {
    fs.mkdirSync(path.join(home, d), { recursive: true });
  }
  fs.writeFileSync(
    path.join(home, '.config/user-dirs.dirs'),
    'XDG_PICTURES_DIR="$HOME/Pictures"\nXDG_VIDEOS_DIR="$HOME/Videos"\n',
  );
  return home;
}

export function homeEnv(home) {
  return {
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
  };
}

export const dataFolder = (home) => path.join(home, '.local/share/com.quillmark.orvena-player');

// A private session bus, so that no earlier test's instance can take the single-instance name.
export async function sessionBus() {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    bus.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    bus.on('exit', () => reject(new Error('dbus-daemon did not start')));
  });
  return { address, stop: () => bus.kill() };
}

// Every process of the program (`binary`) started for `home` (found through its environment).
export function programPids(home, binary = BINARY) {
  const pids = [];
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) !== fs.realpathSync(binary)) continue;
      const env = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (env.includes(`HOME=${home}`)) pids.push(Number(pid));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return pids;
}

// Starts the program with `args`; resolves once WebDriver has its session.
// `stderr`: where the program's (and its engine processes') standard error goes, as for spawn.
// `starter`: an executable WebDriver starts instead, which must exec BINARY (a script that
// passes arguments WebDriver's JSON cannot carry, such as names that are not UTF-8).
export async function launch({
  home = makeHome(),
  args = [],
  env = {},
  cwd,
  stderr,
  starter,
} = {}) {
  const port = await freePort();
  const bus = await sessionBus();
  const programEnv = {
    ...process.env,
    ...homeEnv(home),
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    ...env,
  };
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: programEnv,
    cwd: cwd ?? home,
    stdio: ['ignore', 'ignore', stderr ?? (process.env.E2E_VERBOSE ? 'inherit' : 'ignore')],
  });
  await waitForPort(port);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: 'Orvena',
      'webkitgtk:browserOptions': { binary: starter ?? BINARY, args },
    })
    .build();
  return driving(driver, { home, env: programEnv, driverProcess, stop: bus.stop });
}

// Drives a program that was started some other way (by the desktop, say) with
// WEBKIT_INSPECTOR_SERVER=127.0.0.1:`inspectorPort` in its environment. `stop` ends whatever the
// caller started for it; the program's processes for `home` are ended by quit().
export async function attach({ inspectorPort, home, env, binary = BINARY, stop = () => {} }) {
  const port = await freePort();
  const driverProcess = spawn(
    'WebKitWebDriver',
    [`--port=${port}`, `--target=127.0.0.1:${inspectorPort}`],
    {
      env,
      stdio: ['ignore', 'ignore', process.env.E2E_VERBOSE ? 'inherit' : 'ignore'],
    },
  );
  await waitForPort(port);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'Orvena' })
    .build();
  return driving(driver, { home, env, binary, driverProcess, stop });
}

async function driving(driver, { home, env, binary = BINARY, driverProcess, stop }) {
  await driver.manage().setTimeouts({ script: 60000 });
  const program = {
    driver,
    home,
    env, // for later launches that must meet this instance
    // Calls the host through the page's bridge; resolves {ok, value} or {ok:false, error}.
    async call(command, args = {}) {
      return driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.__orvena.invoke(arguments[0], arguments[1]).then(
           (value) => done({ ok: true, value }),
           (e) => done({ ok: false, error: String(e && e.message) }));`,
        command,
        args,
      );
    },
    async invoke(command, args = {}) {
      const r = await program.call(command, args);
      if (!r.ok) throw new Error(`${command}: ${r.error}`);
      return r.value;
    },
    async run(script, ...args) {
      return driver.executeScript(script, ...args);
    },
    async waitFor(script, ms = 30000, ...args) {
      const end = Date.now() + ms;
      let last;
      while (Date.now() < end) {
        last = await driver.executeScript(script, ...args).catch((e) => e);
        if (last && !(last instanceof Error)) return last;
        await sleep(100);
      }
      throw new Error(`timed out waiting for: ${script} (last: ${last})`);
    },
    // The window (`shell:window`) once `check` holds; the window manager may take its time.
    async waitWindow(check, ms = 30000) {
      const end = Date.now() + ms;
      let w;
      while (Date.now() < end) {
        w = await program.invoke('shell:window');
        if (check(w)) return w;
        await sleep(100);
      }
      throw new Error(`the window never settled: ${JSON.stringify(w)}`);
    },
    // Resolves once every process of the program has ended, or fails after `ms`.
    async waitExit(ms = 15000) {
      const end = Date.now() + ms;
      while (programPids(home, binary).length) {
        if (Date.now() > end) throw new Error('the program did not exit');
        await sleep(100);
      }
    },
    async quit() {
      // A program that stopped answering must not hold up the rest of the run.
      await Promise.race([driver.quit().catch(() => {}), sleep(10000)]);
      driverProcess.kill();
      await program.waitExit(3000).catch(() => {});
      for (const pid of programPids(home, binary)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      stop();
    },
  };
  return program;
}

// X11 windows named exactly `name`: all of them, or only the mapped ones.
export function windowsNamed(name, { visibleOnly = false } = {}) {
  try {
    const out = execFileSync(
      'xdotool',
      ['search', ...(visibleOnly ? ['--onlyvisible'] : []), '--name', `^${name}$`],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
    );
    return out.split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// A later launch with `file`, as a file manager starts it; resolves when it has handed over to
// `program` and ended.
export function openInRunning(program, file) {
  return new Promise((resolve) => {
    const child = spawn(BINARY, [file], {
      env: { ...program.env, WEBKIT_INSPECTOR_SERVER: '' },
      stdio: 'ignore',
    });
    child.on('exit', resolve);
  });
}

// Clicks the first element matching `scope` whose text is exactly `text`, once there is one.
export async function clickText(program, text, scope = 'button') {
  const el = await program.waitFor(
    `return [...document.querySelectorAll(arguments[0])].find((b) => b.textContent.trim() === arguments[1]) || null`,
    10000,
    scope,
    text,
  );
  await el.click();
}

// The text of window.json once it parses to something `check` accepts.
export async function savedPlacement(home, check, ms = 10000) {
  const file = path.join(dataFolder(home), 'window.json');
  const end = Date.now() + ms;
  let text;
  while (Date.now() < end) {
    try {
      text = fs.readFileSync(file, 'utf8');
      if (check(JSON.parse(text))) return text;
    } catch {
      // not written yet
    }
    await sleep(100);
  }
  throw new Error(`window.json never held the placement: ${text}`);
}

// Waits until nothing inside the element at `selector` is animating (a menu panel or dialog
// that has finished its entrance).
export async function animationsSettled(program, selector) {
  await program.waitFor(
    `const el = document.querySelector(arguments[0]);
     return el && el.getAnimations({ subtree: true }).every((a) => a.playState !== 'running')`,
    15000,
    selector,
  );
}

// The entry of the open menu panel at `panel` whose text starts with `label`, once it is there.
export async function menuEntry(program, panel, label, ms = 10000) {
  try {
    return await program.waitFor(
      `return [...document.querySelectorAll(arguments[0] + ' [role^="menuitem"]')]
         .find((e) => e.textContent.trim().startsWith(arguments[1])) || null`,
      ms,
      panel,
      label,
    );
  } catch {
    throw new Error(`no entry "${label}" in ${panel}`);
  }
}

// Pauses the player's video at `at` seconds once it has a frame; answers the picture's rectangle
// on the page (the element fills the surface and the picture is fitted inside it) and the
// device pixel ratio, to find the picture in a screenshot.
export async function pausedAt(program, at) {
  await program.waitFor(`const v = document.querySelector('video'); return !!v && v.readyState >= 2`);
  await program.run(`const v = document.querySelector('video'); v.pause(); v.currentTime = ${at}`);
  await program.waitFor(
    `const v = document.querySelector('video'); return !v.seeking && Math.abs(v.currentTime - ${at}) < 0.1`,
  );
  return program.run(`const v = document.querySelector('video');
    const r = v.getBoundingClientRect();
    const k = Math.min(r.width / v.videoWidth, r.height / v.videoHeight);
    const w = v.videoWidth * k, h = v.videoHeight * k;
    return { left: r.left + (r.width - w) / 2, top: r.top + (r.height - h) / 2, width: w, height: h,
      ratio: devicePixelRatio };`);
}
