// The program under faults: a web process that dies comes back with the user's data, one that
// keeps dying ends in a native message, and the engine saves nothing behind the program's back.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { makeVideo } from "../lib/media.mjs";
import {
  dataFolder,
  launch,
  makeHome,
  programPids,
  sleep,
  windowsNamed,
} from "../lib/program.mjs";

const media = fs.mkdtempSync(path.join(os.tmpdir(), "orvena-faults-"));
let earlier;
let clip;
before(() => {
  earlier = makeVideo(path.join(media, "Earlier.mp4"), { seconds: 2 });
  clip = makeVideo(path.join(media, "Crash clip.mp4"), { seconds: 30 });
});
after(() => fs.rmSync(media, { recursive: true, force: true }));

const VIDEO = `document.querySelector('video[data-testid="player-video"]')`;

// The engine's web processes below the program started for `home`.
function webProcesses(home) {
  const parentOf = (pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {
      return 0;
    }
  };
  const roots = new Set(programPids(home));
  const found = [];
  for (const pid of fs
    .readdirSync("/proc")
    .filter((d) => /^\d+$/.test(d))
    .map(Number)) {
    let exe;
    try {
      exe = path.basename(fs.readlinkSync(`/proc/${pid}/exe`));
    } catch {
      continue;
    }
    if (exe !== "WebKitWebProcess") continue;
    for (
      let up = parentOf(pid), depth = 0;
      up > 1 && depth < 4;
      up = parentOf(up), depth++
    ) {
      if (roots.has(up)) {
        found.push(pid);
        break;
      }
    }
  }
  return found;
}

function videoFile(file) {
  const st = fs.statSync(file);
  return {
    path: file,
    name: path.basename(file),
    size: st.size,
    modified: Math.floor(st.mtimeMs / 1000),
    folder: path.dirname(file),
  };
}

function readState(home) {
  try {
    return JSON.parse(
      fs.readFileSync(path.join(dataFolder(home), "state.json"), "utf8"),
    );
  } catch {
    return null;
  }
}

async function until(check, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check().catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

test("a killed web process: the page comes back with its library and history", async () => {
  const home = makeHome();
  fs.mkdirSync(dataFolder(home), { recursive: true });
  const before = videoFile(earlier);
  fs.writeFileSync(
    path.join(dataFolder(home), "state.json"),
    JSON.stringify({
      v: 2,
      library: [before],
      recents: [
        {
          path: earlier,
          name: before.name,
          size: before.size,
          at: Date.now() - 60000,
          dur: 2,
        },
      ],
    }),
  );
  const program = await launch({ home, args: [clip] });
  try {
    await program.waitFor(
      `const v = ${VIDEO}; return !!v && !v.paused && v.currentTime > 1;`,
    );
    // The clip is in the saved history before the crash.
    await until(
      async () => readState(home)?.recents?.some((r) => r.path === clip),
      15000,
      "history saved",
    );
    const [web] = webProcesses(home);
    assert.ok(web, "the web process is found below the program");
    await program.run(`window.__beforeCrash = true;`);
    const killedAt = Date.now();
    process.kill(web, "SIGKILL");

    // A fresh document (the marker is gone) with the page drawn again.
    await until(
      () =>
        program.run(
          `return !window.__beforeCrash && !!window.__orvena &&
                  document.getElementById('root')?.childElementCount > 0`,
        ),
      5000,
      "the page to come back",
    );
    console.log(
      `page back ${Date.now() - killedAt} ms after the web process was killed`,
    );
    assert.ok(!webProcesses(home).includes(web));
    const w = await program.invoke("shell:window");
    assert.equal(w.visible, true);

    const text = await program.invoke("load_state");
    const doc = JSON.parse(text);
    assert.deepEqual(
      doc.library.map((f) => f.path),
      [earlier],
    );
    const recent = doc.recents.map((r) => r.path);
    assert.ok(
      recent.includes(earlier) && recent.includes(clip),
      `history kept: ${recent}`,
    );
  } finally {
    await program.quit();
  }
});

test("a web process that keeps dying ends in the native message", async () => {
  const home = makeHome();
  const program = await launch({ home });
  try {
    await program.waitFor(
      `return !!window.__orvena && document.getElementById('root')?.childElementCount > 0`,
    );
    for (let crash = 1; crash <= 3; crash++) {
      const [web] = await until(
        async () => {
          const found = webProcesses(home);
          return found.length ? found : null;
        },
        15000,
        `web process ${crash}`,
      );
      process.kill(web, "SIGKILL");
      if (crash < 3) {
        await until(
          () => Promise.resolve(!webProcesses(home).includes(web)),
          5000,
          "the process to end",
        );
      }
    }
    await until(
      () =>
        Promise.resolve(
          windowsNamed("failed to start Orvena", { visibleOnly: true }).length >
            0,
        ),
      10000,
      "the native message",
    );
    // No fourth page is started behind the message.
    assert.equal(webProcesses(home).length, 0);
  } finally {
    await program.quit();
  }
});

test("downloads started from the page are refused", async () => {
  const home = makeHome();
  fs.appendFileSync(
    path.join(home, ".config/user-dirs.dirs"),
    'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n',
  );
  fs.mkdirSync(path.join(home, "Downloads"));
  const program = await launch({ home });
  try {
    await program.waitFor(
      `return !!window.__orvena && document.getElementById('root')?.childElementCount > 0`,
    );
    await program.run(`const a = document.createElement('a');
      a.href = 'orvena://app/icon.png'; a.download = 'saved-icon.png';
      document.body.appendChild(a); a.click(); a.remove();`);
    // A download that is let through lands within a moment; give it ample time to show up.
    const saved = await until(
      () =>
        Promise.resolve(
          fs.readdirSync(path.join(home, "Downloads")).length > 0,
        ),
      5000,
      "a download",
    ).catch(() => false);
    assert.equal(
      saved,
      false,
      `files appeared: ${fs.readdirSync(path.join(home, "Downloads"))}`,
    );
    assert.equal(
      await program.run("return location.href"),
      "orvena://app/index.html",
    );
  } finally {
    await program.quit();
  }
});
