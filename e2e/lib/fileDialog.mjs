// Answers the desktop's file and colour choosers the way a user would.
import { execFileSync } from 'node:child_process';
import { sleep, windowsNamed } from './program.mjs';

const xdo = (...args) => execFileSync('xdotool', args.map(String));

// Waits for the chooser titled `title`, types `location` into its location field and
// accepts it. The chooser opens on its recent files, where a typed location is not taken,
// so it is sent to the home folder first (Alt+Home).
async function typeLocationInDialog(title, location, ms) {
  const end = Date.now() + ms;
  let win;
  while (!(win = windowsNamed(title, { visibleOnly: true })[0])) {
    if (Date.now() > end) throw new Error(`no file chooser titled ${title}`);
    await sleep(100);
  }
  xdo('windowactivate', '--sync', win);
  // The chooser builds its widgets after mapping; keys sent earlier are lost.
  await sleep(500);
  xdo('key', '--clearmodifiers', 'alt+Home');
  await sleep(300);
  xdo('key', '--clearmodifiers', 'ctrl+l');
  await sleep(200);
  xdo('type', '--delay', 5, location);
  await sleep(300);
  xdo('key', 'Return');
  // Some versions only enter the folder on Return; the Open button then takes it.
  for (let i = 0; i < 20 && windowsNamed(title, { visibleOnly: true }).length; i++) await sleep(100);
  if (windowsNamed(title, { visibleOnly: true }).length) xdo('key', '--clearmodifiers', 'alt+o');
}

// Goes to `folder` in the chooser titled `title` and accepts it.
export async function chooseFolderInDialog(title, folder, ms = 30000) {
  await typeLocationInDialog(title, folder.endsWith('/') ? folder : folder + '/', ms);
}

// Picks the file at the full path `file` in the chooser titled `title`.
export async function chooseFileInDialog(title, file, ms = 30000) {
  await typeLocationInDialog(title, file, ms);
}

// Picks a colour of the desktop's colour chooser titled `title` with the pointer and
// accepts it. Returns once the chooser has gone.
export async function pickPaletteColour(title, ms = 30000) {
  const end = Date.now() + ms;
  let win;
  while (!(win = windowsNamed(title, { visibleOnly: true })[0])) {
    if (Date.now() > end) throw new Error(`no colour chooser titled ${title}`);
    await sleep(100);
  }
  // A double click activates the swatch, which accepts the chooser; a busy machine may
  // drop the first one while the chooser is still being drawn.
  for (let attempt = 0; attempt < 8; attempt++) {
    xdo('windowactivate', '--sync', win);
    await sleep(500);
    const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', win], { encoding: 'utf8' });
    const at = Object.fromEntries(geometry.trim().split('\n').map((l) => l.split('=')));
    // The middle of the first swatch of the palette's second row (swatches are about
    // 48 × 30 px), clear of the gaps between rows.
    xdo('mousemove', Number(at.X) + 30, Number(at.Y) + 43);
    xdo('click', '--repeat', 2, '--delay', 80, 1);
    for (let i = 0; i < 20; i++) {
      if (!windowsNamed(title, { visibleOnly: true }).length) return;
      await sleep(100);
    }
  }
  throw new Error(`the colour chooser ${title} stayed open`);
}
